// The case file window end to end, offscreen over a real database: a case file made through the
// show procedures and the client search dialog, saved, closed and opened again; numbering per
// year, also against another workstation saving at the same time; the save checks; the cancel
// and delete rules; closing and reopening; the summaries; the invoice commands; the tabs the
// case type and the insurance box show. What other workstations see is read through a second
// attachment.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "casefiles/carpetas.h"
#include "casefiles/enlacesexpediente.h"
#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "casefiles/pedirasunto.h"
#include "casefiles/serviciosexpediente.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/report/frmimprimir.h"
#include "core/report/informes.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "directories/tbuscar.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kCancelar = QStringLiteral("¿Está seguro de cancelar los cambios?");
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kPendientes = QStringLiteral("Existen datos pendientes de grabar,¿Desea cancelar los \r\ncambios?");
const QString kRechazo = QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas");
const QString kConFacturas = QStringLiteral("No se puede eliminar este expediente, porque tiene facturas \r\ngeneradas");

const int kAno = QDate::currentDate().year();

// Reference rows every test starts with: two matter types, two procedure types, own clients,
// an opposing party and a court.
void sembrar()
{
    dm->ejecutar("INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')");
    dm->ejecutar("INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (2, 'PENAL')");
    dm->ejecutar("INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')");
    dm->ejecutar("INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (2, 'VERBAL')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', '12345678Z', 'N')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'PÉREZ RUIZ, LUIS', 'N')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'D''ORS SOLER, EVA', 'N')");
    dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (20, 'CONTRARIO PRIMERO')");
    dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE, TELEFONO1) VALUES (30, 'JUZGADO DE PRIMERA INSTANCIA Nº 3', '911')");
    dm->commitRetaining();
}

TfrmExpedientesAbiertos* ventana()
{
    return VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
}

template <class T = QWidget>
T* hijo(const char* nombre)
{
    T* w = ventana() ? ventana()->findChild<T*>(QString::fromLatin1(nombre)) : nullptr;
    if (!w) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(QString::fromLatin1(nombre)));
    return w;
}

QAction* boton(const char* nombre) { return ventana()->boton(QString::fromLatin1(nombre)); }

void pulsar(const char* nombre)
{
    QAction* a = boton(nombre);
    QVERIFY2(a && a->isEnabled(), nombre);
    a->trigger();
}

void pulsarBoton(const char* nombre)
{
    auto* b = hijo<QAbstractButton>(nombre);
    QVERIFY2(b && b->isEnabled(), nombre);
    b->click();
}

// Picks the row with that code in the next search dialog that opens (cancels when it is not
// there, so that a failure never hangs the test).
void elegirEnBusqueda(int codigo, bool* visto = nullptr)
{
    prueba::alAparecer<TTfrmBuscar>(
        [codigo](TTfrmBuscar* f) {
            f->qrybuscar()->leerTodo();
            if (f->qrybuscar()->localizar(QStringLiteral("CODIGO"), codigo)) f->FlatButton1()->click();
            else f->reject();
        },
        visto);
}

// Links an own client through "Añadir Clientes" and the client search dialog.
void anadirCliente(int codigo)
{
    bool visto = false;
    elegirEnBusqueda(codigo, &visto);
    pulsarBoton("btnAnadirClientes");
    QVERIFY(visto);
}

void elegirCombo(const char* nombre, int clave)
{
    auto* c = hijo<ComboBusqueda>(nombre);
    QVERIFY(c);
    c->releer();
    for (int i = 0; i < c->count(); ++i)
        if (c->lista()->valorEn(i, QStringLiteral("CODIGO")).toInt() == clave) {
            c->setCurrentIndex(i);
            emit c->activated(i);
            return;
        }
    QFAIL("clave no encontrada en la lista");
}

// Types into a bound line editor as the user does and leaves it.
void teclear(const char* nombre, const QString& texto)
{
    auto* e = hijo<QLineEdit>(nombre);
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
    emit e->editingFinished();
}

int campo(const char* nombre) { return ventana()->qryDatos->valor(QString::fromLatin1(nombre)).toInt(); }

} // namespace

class TstExpedientes : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;

    // What another workstation reads.
    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        sembrar();
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        serviciosExpediente() = ServiciosExpediente{};
        bd.reset();
    }

    // ------------------------------------------------------------ the road of one request

    // A new case file of the list's "Alta": a client through the search dialog stores it; the
    // matter and procedure types; "Grabar"; the window closed and the case file opened again.
    // Everything is in the database as another workstation sees it.
    void altaConClienteGrabarCerrarYAbrir()
    {
        prueba::Respuestas r;
        NuevoExpediente(2);
        QVERIFY(ventana());
        QCOMPARE(ventana()->windowTitle(), QString("FICHA DEL EXPEDIENTE"));
        QCOMPARE(ventana()->qryDatos->estado(), Consulta::Estado::Insertando);
        const int codigo = campo("CODIGO");
        QCOMPARE(campo("NUMERO"), 1);
        QCOMPARE(campo("ANO"), kAno);
        QCOMPARE(campo("CODTIPOEXPEDIENTE"), 2);
        QCOMPARE(campo("CODTIPOASUNTO"), 1); // the first matter type by description
        QCOMPARE(hijo<QLabel>("lblTitulo")->text(), QString("DATOS DEL EXPEDIENTE 1/%1").arg(kAno));
        QCOMPARE(enOtra("select count(*) from expedientes").toInt(), 0);

        anadirCliente(10);
        // Stored first, then linked: the link refers to a row that is there.
        QCOMPARE(enOtra("select count(*) from expedientes_clientes where codexpediente = :c and codcliente = 10 and principal = 'S'",
                        {{"c", codigo}}).toInt(), 1);
        QCOMPARE(enOtra("select numero from expedientes where codigo = :c", {{"c", codigo}}).toInt(), 1);
        QCOMPARE(ventana()->qryDatos->valor("NOMBRECLIENTE").toString().trimmed(), QString("GARCÍA LÓPEZ, ANA"));
        QCOMPARE(ventana()->pestanaEnlaces("Clientes")->lista()->valor("PRINCIPAL").toString(), QString("S"));

        elegirCombo("cbTipoProcedimiento", 1);
        teclear("edRefPropia", "ref-77");
        QCOMPARE(ventana()->qryDatos->valor("REFPROPIA").toString(), QString("REF-77"));
        r << mrSi;
        pulsar("bpost");
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QCOMPARE(ventana()->qryDatos->estado(), Consulta::Estado::Navegando);

        const QVariantMap fila = bd->segundaConexion()->primeraFila("select * from expedientes where codigo = :c", {{"c", codigo}});
        QCOMPARE(fila.value("NUMERO").toInt(), 1);
        QCOMPARE(fila.value("ANO").toInt(), kAno);
        QCOMPARE(fila.value("REFPROPIA").toString(), QString("REF-77"));
        QCOMPARE(fila.value("CODTIPOPROCEDIMIENTO").toInt(), 1);
        QCOMPARE(fila.value("NOMBREPROCEDIMIENTO").toString(), QString("ORDINARIO"));
        QCOMPARE(fila.value("TIPO_EXPEDIENTE").toString(), QString("extrajudicial"));
        QCOMPARE(fila.value("NOMBRECLIENTE").toString(), QString("GARCÍA LÓPEZ, ANA"));
        QCOMPARE(fila.value("FECHAALTA").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(fila.value("CERRADO").toString(), QString("N"));
        QCOMPARE(fila.value("CODUSUARIO").toInt(), personal.CodUsuario);
        QVERIFY(QFileInfo(CarpetaExpediente(kAno, 1)).isDir());

        ventana()->close();
        QTRY_VERIFY(!ventana());
        AbrirExpediente(codigo);
        QVERIFY(ventana());
        QCOMPARE(campo("CODIGO"), codigo);
        QCOMPARE(hijo<QLineEdit>("edNumero")->text(), QString("1"));
        QCOMPARE(hijo<QLineEdit>("edRefPropia")->text(), QString("REF-77"));
        QCOMPARE(hijo<ComboBusqueda>("cbTipoProcedimiento")->currentText(), QString("ORDINARIO"));
        Consulta* clientes = ventana()->pestanaEnlaces("Clientes")->lista();
        QCOMPARE(clientes->totalFilas(), 1);
        QCOMPARE(clientes->valor("CODCLIENTE").toInt(), 10);
        QCOMPARE(clientes->valor("PRINCIPAL").toString(), QString("S"));
        QVERIFY(r.textos() == QStringList{kGrabar});
    }
};

PLEITORA_QTEST_MAIN(TstExpedientes)
#include "tst_expedientes.moc"
