// The powers of attorney window offscreen over a real database: a new power's defaults and its
// save (protocol required, today's date, its folder), the grantors added through the own-client
// search and removed, each change durable at once, one link per client also when another
// workstation adds the same client, a power deleted with its links, and "Buscar".
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/documentos.h"
#include "core/ui/ventanas.h"
#include "core/util/carpetas.h"
#include "directories/frmpoderes.h"
#include "directories/poderes.h"
#include "directories/tbuscar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kSinProtocolo = QStringLiteral("Debe indicar el número de protocolo");
const QString kGrabarAntes = QStringLiteral("Debe grabar los cambios antes de añadir los clientes");
const QString kYaIncluido = QStringLiteral("Este cliente ya está incluido");
const QString kQuitar = QStringLiteral("¿Está seguro de eliminar el cliente actual?");

void pulsar(TfrmPoderes* f, const char* nombre)
{
    QAction* a = f->boton(QString::fromUtf8(nombre));
    QVERIFY2(a && a->isEnabled(), nombre);
    a->trigger();
}

void teclear(QLineEdit* e, const QString& texto)
{
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    else QTest::keyClicks(e, texto);
    emit e->editingFinished();
}

// Picks the own client whose name holds `texto` in the search dialog the next command opens.
void elegirCliente(const QString& texto, bool* vista)
{
    prueba::alAparecer<TTfrmBuscar>(
        [texto](TTfrmBuscar* b) {
            QTest::keyClicks(b->edBuscar(), texto);
            QTRY_VERIFY(!b->qrybuscar()->vacia());
            QTest::keyClick(b->edBuscar(), Qt::Key_Return);
        },
        vista);
}

} // namespace

class TstPoderes : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    std::unique_ptr<QTemporaryDir> m_raiz;
    QString m_compartida;

    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }
    TfrmPoderes* ventana() { return VentanaAbierta<TfrmPoderes>("frmPoderes"); }

    // Two own clients and a stored power with no grantor.
    void poderYClientes()
    {
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL, TEL) VALUES (900, 'ANA RUIZ', 'N', '600111222')");
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (901, 'BEATRIZ SOTO', 'N')");
        dm->ejecutar("INSERT INTO PODERES (NUMERO, PROTOCOLO, NOTARIO) VALUES (5, '1234', 'NOTARIO UNO')");
    }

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
        m_raiz = std::make_unique<QTemporaryDir>();
        m_compartida = RutaCompartida;
        RutaCompartida = m_raiz->path();
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) {
            if (auto* f = qobject_cast<TfrmPoderes*>(VentanaDeMarco(sw)))
                if (f->qryDatos->editando()) f->qryDatos->cancelar();
            delete sw;
        }
        RutaCompartida = m_compartida;
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    // A new power proposes the next number of CODPODER, "General", "Notarial", neither lawyer
    // nor court solicitor, the focus on the date; saved with an empty date it takes today's, and
    // its folder is made (browsing an empty list made none). A number above 9999 keeps all its
    // digits in the folder's name.
    void nuevoPoder_data()
    {
        QTest::addColumn<int>("generador");
        QTest::addColumn<QString>("carpeta");
        QTest::newRow("primero") << 0 << "PODERES/0001";
        QTest::newRow("de cinco cifras") << 12344 << "PODERES/12345";
    }
    void nuevoPoder()
    {
        QFETCH(int, generador);
        QFETCH(QString, carpeta);
        dm->ejecutar(QStringLiteral("SET GENERATOR GEN_PODERES TO %1").arg(generador));
        prueba::Respuestas r({mrSi});
        MostrarPoderes();
        TfrmPoderes* f = ventana();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("Fichero de PODERES"));
        QCOMPARE(f->lblTitulo()->text(), QString(" PODERES"));
        QVERIFY(!f->boton("btnImprimir")->isVisible());
        QVERIFY(!f->btnAnadirClientes()->isEnabled()); // no power in the list
        QVERIFY(!QFileInfo::exists(m_raiz->path() + "/ARCHIVOS"));
        f->PageControl1()->setCurrentIndex(1);
        pulsar(f, "binsert");
        QCOMPARE(f->PageControl1()->currentIndex(), 0);
        QVERIFY(!f->PageControl1()->isTabEnabled(1));
        QCOMPARE(f->edNumero()->text(), QString::number(generador + 1));
        QVERIFY(f->edNumero()->isReadOnly());
        QCOMPARE(f->cbTipoPoder()->currentText(), QString("General"));
        QCOMPARE(f->cbNotarial()->currentText(), QString("Notarial"));
        QVERIFY(!f->chkAbogado()->isChecked());
        QVERIFY(!f->chkProcurador()->isChecked());
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->edFecha()));
        teclear(f->edProtocolo(), QStringLiteral("1234/2024"));
        f->chkProcurador()->click();
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), QStringList{kGrabar});
        const QVariantMap fila =
            bd->segundaConexion()->primeraFila("select * from poderes where numero = :n", {{"n", generador + 1}});
        QCOMPARE(fila.value("PROTOCOLO").toString(), QString("1234/2024"));
        QCOMPARE(fila.value("FECHAPODER"), QVariant(QDateTime(QDate::currentDate(), QTime(0, 0))));
        QCOMPARE(fila.value("TIPOPODER").toString(), QString("General"));
        QCOMPARE(fila.value("NOTARIAL").toString(), QString("Notarial"));
        QCOMPARE(fila.value("ABOGADO").toString(), QString("N"));
        QCOMPARE(fila.value("PROCURADOR").toString(), QString("S"));
        QVERIFY(QFileInfo(m_raiz->path() + "/ARCHIVOS/" + carpeta).isDir());
        QCOMPARE(f->panelDocumentos()->carpeta(), QDir::cleanPath(m_raiz->path() + "/ARCHIVOS/" + carpeta));
        QVERIFY(f->PageControl1()->isTabEnabled(1));
    }

    // The protocol number is required, also for a power granted before the court.
    void sinProtocolo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("notarial") << "Notarial";
        QTest::newRow("apud acta") << "Apud Acta";
    }
    void sinProtocolo()
    {
        QFETCH(QString, tipo);
        prueba::Respuestas r({mrOk});
        MostrarPoderes();
        TfrmPoderes* f = ventana();
        QVERIFY(f);
        pulsar(f, "binsert");
        f->cbNotarial()->setCurrentText(tipo);
        emit f->cbNotarial()->activated(f->cbNotarial()->currentIndex());
        teclear(f->edProtocolo(), QStringLiteral("   "));
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), QStringList{kSinProtocolo});
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Insertando);
        QCOMPARE(f->focusWidget(), static_cast<QWidget*>(f->edProtocolo()));
        QCOMPARE(enOtra("select count(*) from poderes").toInt(), 0);
    }

    // Grantors: refused while the power has changes not saved; added through the own-client
    // search and durable at once; the same client again is refused with one link left; removed
    // after the question.
    void otorgantes()
    {
        poderYClientes();
        prueba::Respuestas r;
        MostrarPoderes();
        TfrmPoderes* f = ventana();
        QVERIFY(f);
        QVERIFY(f->btnAnadirClientes()->isEnabled());

        teclear(f->edNotario(), QStringLiteral("OTRO NOTARIO"));
        r << mrOk;
        f->btnAnadirClientes()->click();
        QCOMPARE(r.textos(), QStringList{kGrabarAntes});
        f->qryDatos->cancelar();

        bool vista = false;
        elegirCliente(QStringLiteral("ana"), &vista);
        f->btnAnadirClientes()->click();
        QVERIFY(vista);
        QCOMPARE(enOtra("select count(*) from poderes_clientes where numeropoder = 5 and codcliente = 900").toInt(), 1);
        QCOMPARE(f->qryClientes->valor("APEYNOM").toString(), QString("ANA RUIZ"));
        QCOMPARE(f->qryClientes->valor("TEL").toString(), QString("600111222"));

        r.olvidar();
        r << mrOk;
        elegirCliente(QStringLiteral("ana"), &vista);
        f->btnAnadirClientes()->click();
        QVERIFY(vista);
        QCOMPARE(r.textos(), QStringList{kYaIncluido});
        QCOMPARE(r.ultimo().tipo, int(mtInformacion));
        QCOMPARE(enOtra("select count(*) from poderes_clientes").toInt(), 1);

        elegirCliente(QStringLiteral("beatriz"), &vista);
        f->btnAnadirClientes()->click();
        f->qryClientes->leerTodo();
        QCOMPARE(f->qryClientes->filasLeidas(), 2);

        r.olvidar();
        r << mrNo << mrSi;
        QVERIFY(f->qryClientes->localizar("CODCLIENTE", 900));
        f->btnBorrarClientes()->click();
        QCOMPARE(enOtra("select count(*) from poderes_clientes").toInt(), 2);
        f->btnBorrarClientes()->click();
        QCOMPARE(r.textos(), (QStringList{kQuitar, kQuitar}));
        QCOMPARE(enOtra("select codcliente from poderes_clientes").toInt(), 901);
        f->qryClientes->leerTodo();
        QCOMPARE(f->qryClientes->filasLeidas(), 1);
    }

    // Another workstation adds the same client to the power at the same moment: one link.
    void mismoOtorganteEnDosPuestos()
    {
        poderYClientes();
        prueba::Respuestas r({mrOk});
        MostrarPoderes();
        TfrmPoderes* f = ventana();
        QVERIFY(f);
        auto otra = bd->segundaConexion();
        // Not committed yet: this one waits for it a second.
        dm->setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        otra->ejecutar("INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (5, 900)");
        bool vista = false;
        elegirCliente(QStringLiteral("ana"), &vista);
        f->btnAnadirClientes()->click();
        QVERIFY(vista);
        unidad->confirmar();
        QCOMPARE(r.textos(), QStringList{kYaIncluido});
        QCOMPARE(enOtra("select count(*) from poderes_clientes where numeropoder = 5 and codcliente = 900").toInt(), 1);
    }

    // Deleting a power takes its grantors with it, in the same unit of work.
    void borrarPoder()
    {
        poderYClientes();
        dm->ejecutar("INSERT INTO PODERES (NUMERO, PROTOCOLO) VALUES (6, '99')");
        dm->ejecutar("INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (5, 900)");
        dm->ejecutar("INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (5, 901)");
        dm->ejecutar("INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (6, 901)");
        prueba::Respuestas r({mrSi});
        MostrarPoderes();
        TfrmPoderes* f = ventana();
        QVERIFY(f);
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 5);
        pulsar(f, "bDelete");
        QCOMPARE(r.textos(), QStringList{kBorrar});
        QCOMPARE(enOtra("select count(*) from poderes where numero = 5").toInt(), 0);
        QCOMPARE(enOtra("select count(*) from poderes_clientes where numeropoder = 5").toInt(), 0);
        QCOMPARE(enOtra("select count(*) from poderes_clientes where numeropoder = 6").toInt(), 1);
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 6);
        QCOMPARE(f->qryClientes->valor("CODCLIENTE").toInt(), 901);
    }

    // "Buscar" moves to the power picked; a double click in the list shows its data.
    void buscar()
    {
        dm->ejecutar("INSERT INTO PODERES (NUMERO, PROTOCOLO, NOTARIO) VALUES (5, '1111', 'NOTARIO UNO')");
        dm->ejecutar("INSERT INTO PODERES (NUMERO, PROTOCOLO, NOTARIO) VALUES (8, '2222', 'NOTARIA DOS')");
        prueba::Respuestas r;
        MostrarPoderes();
        TfrmPoderes* f = ventana();
        QVERIFY(f);
        bool vista = false;
        prueba::alAparecer<TTfrmBuscar>(
            [](TTfrmBuscar* b) {
                QTest::keyClicks(b->edBuscar(), QStringLiteral("8"));
                QTRY_VERIFY(!b->qrybuscar()->vacia());
                QTest::keyClick(b->edBuscar(), Qt::Key_Return);
            },
            &vista);
        pulsar(f, "btnBuscar");
        QVERIFY(vista);
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 8);
        f->PageControl1()->setCurrentIndex(1);
        emit f->grListado()->dobleClic(0);
        QCOMPARE(f->PageControl1()->currentIndex(), 0);
    }
};

PLEITORA_QTEST_MAIN(TstPoderes)
#include "tst_poderes.moc"
