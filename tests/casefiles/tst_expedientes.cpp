// The case file window end to end, offscreen over a real database: a case file made through the
// show procedures and the client search dialog, saved, closed and opened again; numbering per
// year, also against another workstation saving at the same time; the save checks; the cancel
// and delete rules; closing and reopening; the summaries; the invoice commands; the tabs the
// case type and the insurance box show. What other workstations see is read through a second
// attachment.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "billing/facturasemitidas.h"
#include "core/util/carpetas.h"
#include "core/ui/documentos.h"
#include "casefiles/enlacesexpediente.h"
#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "casefiles/pedirasunto.h"
#include "billing/proformas.h"
#include "core/bases/politicaregistro.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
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

// Empties a bound line editor as the user does.
void vaciar(const char* nombre)
{
    auto* e = hijo<QLineEdit>(nombre);
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    emit e->editingFinished();
}

int campo(const char* nombre) { return ventana()->qryDatos->valor(QString::fromLatin1(nombre)).toInt(); }

// A case file stored as an earlier session left it, with its own clients.
int crearExpediente(int ano, int numero, const QList<int>& clientes = {}, int tipo = 1)
{
    const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, "
                 "CERRADO, CIASEGUROS, FECHAALTA) VALUES (:C, :N, :A, 1, 1, :T, 'N', 'N', :F)",
                 {{"C", codigo}, {"N", numero}, {"A", ano}, {"T", tipo}, {"F", QDateTime(QDate(ano, 1, 15), QTime(0, 0))}});
    for (int c : clientes)
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
    return codigo;
}

// Answers the court case-number dialog of the next court linked.
void numeroDeAutos(const QString& autos, bool* visto = nullptr, int esperaMs = 10000)
{
    prueba::alAparecer<TfrmPedirAsunto>(
        [autos](TfrmPedirAsunto* f) {
            f->edAsunto()->setText(autos);
            f->btnAceptar()->click();
        },
        visto, esperaMs);
}

void anadirJuzgado(int codigo, const QString& autos)
{
    bool busqueda = false, dialogo = false;
    elegirEnBusqueda(codigo, &busqueda);
    numeroDeAutos(autos, &dialogo);
    pulsarBoton("btnAnadirJuzgados");
    QVERIFY(busqueda);
    QVERIFY(dialogo);
}

QList<int> enteros(Tdm& t, const QString& sql, const QVariantMap& p = {})
{
    fb::Sentencia s(t.datos, t.transacion, sql);
    s.setParams(p);
    s.ejecutar();
    QList<int> r;
    while (s.siguiente()) r << s.valor(0).toInt();
    return r;
}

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
        serviciosFacturas() = ServiciosFacturas{};
        mensajes::setRespondedor(nullptr);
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

    // ------------------------------------------------------------ numbering

    // The highest number of the year plus one, gaps not reused, other years not counted. A year
    // typed while the new case file is not stored yet takes that year's next number; after the
    // window's "Nuevo" (stored at once) the number stays.
    void numeracion_data()
    {
        QTest::addColumn<bool>("conNuevo"); // the window's "Nuevo" instead of the list's "Alta"
        QTest::addColumn<QList<int>>("existentes"); // year, number, year, number...
        QTest::addColumn<int>("anoTecleado");       // 0: the year is left as it is; -1: emptied
        QTest::addColumn<int>("esperado");
        QTest::newRow("primero del año") << false << QList<int>{kAno - 1, 4} << 0 << 1;
        QTest::newRow("con huecos") << false << QList<int>{kAno, 1, kAno, 2, kAno, 5, kAno - 1, 9} << 0 << 6;
        QTest::newRow("Nuevo de la ventana") << true << QList<int>{kAno, 7} << 0 << 8;
        QTest::newRow("año cambiado en el alta") << false << QList<int>{kAno, 7, 2030, 3} << 2030 << 4;
        QTest::newRow("año cambiado tras Nuevo") << true << QList<int>{kAno, 7, 2030, 3} << 2030 << 8;
        QTest::newRow("año vaciado en el alta") << false << QList<int>{kAno, 4} << -1 << 5;
    }
    void numeracion()
    {
        QFETCH(bool, conNuevo);
        QFETCH(QList<int>, existentes);
        QFETCH(int, anoTecleado);
        QFETCH(int, esperado);
        int primero = 0;
        for (int i = 0; i < existentes.size(); i += 2) {
            const int c = crearExpediente(existentes[i], existentes[i + 1], {10});
            if (!primero) primero = c;
        }
        prueba::Respuestas r;
        if (conNuevo) {
            AbrirExpediente(primero);
            pulsar("bInsert");
            // Stored at once with its defaults, and open for edit.
            QCOMPARE(ventana()->qryDatos->estado(), Consulta::Estado::Editando);
            QCOMPARE(enOtra("select numero from expedientes where codigo = :c", {{"c", campo("CODIGO")}}).toInt(), esperado);
        } else {
            NuevoExpediente(1);
        }
        if (anoTecleado > 0) teclear("edAno", QString::number(anoTecleado));
        if (anoTecleado < 0) vaciar("edAno");
        QCOMPARE(campo("NUMERO"), esperado);
        QCOMPARE(hijo<QLineEdit>("edNumero")->text(), QString::number(esperado));
    }

    // New case files take the given type, or type 1 for none (the window opened on an
    // existing case file has none).
    void tipoDeLosNuevos_data()
    {
        QTest::addColumn<int>("tipo"); // -1000: AbrirExpediente and then "Nuevo"
        QTest::addColumn<int>("esperado");
        QTest::newRow("tipo 2") << 2 << 2;
        QTest::newRow("tipo 0") << 0 << 1;
        QTest::newRow("tipo negativo") << -3 << 1;
        QTest::newRow("Nuevo tras AbrirExpediente") << -1000 << 1;
    }
    void tipoDeLosNuevos()
    {
        QFETCH(int, tipo);
        QFETCH(int, esperado);
        prueba::Respuestas r;
        if (tipo == -1000) {
            AbrirExpediente(crearExpediente(kAno, 1, {10}, 2));
            pulsar("bInsert");
            QCOMPARE(enOtra("select codtipoexpediente from expedientes where codigo = :c", {{"c", campo("CODIGO")}}).toInt(), esperado);
        } else {
            NuevoExpediente(tipo);
            anadirCliente(10);
            QCOMPARE(enOtra("select codtipoexpediente from expedientes where codigo = :c", {{"c", campo("CODIGO")}}).toInt(), esperado);
        }
        QCOMPARE(campo("CODTIPOEXPEDIENTE"), esperado);
    }

    // Another workstation stores a case file with the number this window gave its new one,
    // committed already or not yet: the window's case file takes the next number and says so;
    // both stay, with two different numbers.
    void numeroTomadoPorOtroPuesto_data()
    {
        QTest::addColumn<bool>("confirmada");
        QTest::newRow("la otra ya confirmó") << true;
        QTest::newRow("la otra aún no confirmó") << false;
    }
    void numeroTomadoPorOtroPuesto()
    {
        QFETCH(bool, confirmada);
        prueba::Respuestas r;
        NuevoExpediente(1);
        const int codigo = campo("CODIGO");
        QCOMPARE(campo("NUMERO"), 1);
        auto otra = bd->segundaConexion();
        // Not committed yet: the other workstation's unit is still open while this one saves
        // (which waits for it as long as its lock timeout, then takes the next number).
        dm->setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        otra->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOEXPEDIENTE, CERRADO) "
                       "VALUES (GEN_ID(GEN_EXPEDIENTES, 1), 1, :A, 1, 'N')",
                       {{"A", kAno}});
        if (confirmada) unidad->confirmar();
        r << mrOk;
        anadirCliente(10);
        QCOMPARE(r.textos(), QStringList{QString("El número 1/%1 lo ha tomado otro expediente mientras tanto: este expediente "
                                                 "se ha grabado con el número 2/%1").arg(kAno)});
        QCOMPARE(campo("NUMERO"), 2);
        if (!confirmada) unidad->confirmar();
        auto tercera = bd->segundaConexion();
        QCOMPARE(enteros(*tercera, "select numero from expedientes where ano = :a order by numero", {{"a", kAno}}), (QList<int>{1, 2}));
        QCOMPARE(enteros(*tercera, "select count(*) from expedientes_clientes where codexpediente = :c", {{"c", codigo}}), QList<int>{1});
    }

    // A number typed by the user that another case file of the year has is refused, and nothing
    // is saved; the same number in another year is fine.
    void numeroTecleadoRepetido()
    {
        crearExpediente(kAno, 1, {11});
        prueba::Respuestas r;
        NuevoExpediente(1);
        anadirCliente(10);
        const int codigo = campo("CODIGO");
        QCOMPARE(campo("NUMERO"), 2);
        elegirCombo("cbTipoProcedimiento", 1);
        teclear("edNumero", "1");
        r << mrOk;
        pulsar("bpost");
        QCOMPARE(r.textos(), QStringList{QString("Ya existe otro expediente con el número 1/%1").arg(kAno)});
        QVERIFY(ventana()->enEdicion());
        QCOMPARE(enOtra("select numero from expedientes where codigo = :c", {{"c", codigo}}).toInt(), 2);

        r.olvidar();
        teclear("edAno", "2019");
        r << mrSi;
        pulsar("bpost");
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QCOMPARE(enOtra("select ano || '/' || numero from expedientes where codigo = :c", {{"c", codigo}}).toString(), QString("2019/1"));
    }

    // A typed number another workstation saves while the save question is on screen: the
    // same clear refusal, the case file left in edit with what the user typed.
    void numeroTecleadoTomadoMientrasTanto()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        QStringList vistos;
        mensajes::setRespondedor([&](const mensajes::Mostrado& m) {
            vistos << m.texto;
            if (m.texto == kGrabar)
                bd->segundaConexion()->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOEXPEDIENTE, CERRADO) "
                                                "VALUES (GEN_ID(GEN_EXPEDIENTES, 1), 9, :A, 1, 'N')",
                                                {{"A", kAno}});
            return (m.botones & mbSi) ? int(mrSi) : int(mrOk);
        });
        AbrirExpediente(codigo);
        teclear("edNumero", "9");
        pulsar("bpost");
        mensajes::setRespondedor(nullptr);
        QCOMPARE(vistos, (QStringList{kGrabar, QString("Ya existe otro expediente con el número 9/%1").arg(kAno)}));
        QVERIFY(ventana()->enEdicion());
        QCOMPARE(hijo<QLineEdit>("edNumero")->text(), QString("9"));
        QCOMPARE(enOtra("select numero from expedientes where codigo = :c", {{"c", codigo}}).toInt(), 1);
    }

    // ------------------------------------------------------------ save

    // The checks of "Grabar", in their order; a failing one says why and nothing is written.
    void comprobacionesAlGrabar_data()
    {
        QTest::addColumn<QString>("falta");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("tipo de asunto") << "asunto" << "Debe indicar el tipo de asunto";
        QTest::newRow("tipo de procedimiento") << "procedimiento" << "Debe indicar el tipo de procedimiento";
        QTest::newRow("cliente propio") << "cliente" << "Debe añadir algún cliente propio";
        QTest::newRow("número") << "numero" << "Debe indicar el número";
        QTest::newRow("año") << "ano" << "Debe indicar el año";
    }
    void comprobacionesAlGrabar()
    {
        QFETCH(QString, falta);
        QFETCH(QString, mensaje);
        const int codigo = crearExpediente(kAno, 3, falta == "cliente" ? QList<int>{} : QList<int>{10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        teclear("edRefCliente", "X1");
        if (falta == "asunto") QTest::keyClick(hijo<ComboBusqueda>("cbTipoAsunto"), Qt::Key_Backspace);
        if (falta == "procedimiento") QTest::keyClick(hijo<ComboBusqueda>("cbTipoProcedimiento"), Qt::Key_Backspace);
        if (falta == "numero") vaciar("edNumero");
        if (falta == "ano") vaciar("edAno");
        r << mrOk;
        pulsar("bpost");
        QCOMPARE(r.textos(), QStringList{mensaje});
        QVERIFY(ventana()->enEdicion());
        if (falta == "cliente")
            QCOMPARE(hijo<QTabWidget>("pcFichas")->currentWidget(), static_cast<QWidget*>(ventana()->pestanaEnlaces("Clientes")));
        QVERIFY(enOtra("select refcliente from expedientes where codigo = :c", {{"c", codigo}}).isNull());
    }

    // ------------------------------------------------------------ cancel and delete

    // "Cancelar": a case file this window stored and never saved goes silently with its links
    // while it has no own client; every other edit is dropped only after the question, and a
    // stored case file stays.
    void cancelar_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QList<int>>("respuestas");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<bool>("quedaEnBase");
        QTest::addColumn<bool>("sigueEditando");
        QTest::newRow("alta sin guardar, Si") << "alta" << QList<int>{mrSi} << QStringList{kCancelar} << false << false;
        QTest::newRow("alta sin guardar, No") << "alta" << QList<int>{mrNo} << QStringList{kCancelar} << false << true;
        QTest::newRow("Nuevo sin clientes") << "nuevo" << QList<int>{} << QStringList{} << false << false;
        QTest::newRow("Nuevo con un juzgado") << "nuevoJuzgado" << QList<int>{} << QStringList{} << false << false;
        QTest::newRow("Nuevo con cliente") << "nuevoCliente" << QList<int>{mrSi} << QStringList{kCancelar} << true << false;
        QTest::newRow("guardado y sin clientes ya") << "grabadoSinClientes" << QList<int>{mrSi} << QStringList{kCancelar} << true << false;
        QTest::newRow("existente sin clientes") << "existente" << QList<int>{mrSi} << QStringList{kCancelar} << true << false;
    }
    void cancelar()
    {
        QFETCH(QString, caso);
        QFETCH(QList<int>, respuestas);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, quedaEnBase);
        QFETCH(bool, sigueEditando);
        const int otro = crearExpediente(kAno, 1, {11});
        prueba::Respuestas r;
        if (caso == "alta") {
            NuevoExpediente(1);
        } else if (caso == "existente") {
            AbrirExpediente(crearExpediente(kAno, 2));
        } else {
            AbrirExpediente(otro);
            pulsar("bInsert");
            if (caso == "nuevoJuzgado") anadirJuzgado(30, "55/2024");
            if (caso == "nuevoCliente" || caso == "grabadoSinClientes") anadirCliente(10);
            if (caso == "grabadoSinClientes") {
                elegirCombo("cbTipoAsunto", 2);
                elegirCombo("cbTipoProcedimiento", 2);
                r << mrSi;
                pulsar("bpost");
                ventana()->pestanaEnlaces("Clientes")->lista()->primero();
                r << mrSi;
                pulsarBoton("btnBorrarClientes");
                QCOMPARE(enOtra("select count(*) from expedientes_clientes where codexpediente = :c", {{"c", campo("CODIGO")}}).toInt(), 0);
            }
        }
        if (!ventana()->enEdicion()) teclear("edRefPropia", "CAMBIO");
        QVERIFY(ventana()->enEdicion());
        const int codigo = campo("CODIGO");
        r.olvidar();
        for (int x : respuestas) r << x;
        pulsar("bCancel");
        QCOMPARE(r.textos(), mensajes);
        QCOMPARE(ventana()->enEdicion(), sigueEditando);
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", codigo}}).toInt(), quedaEnBase ? 1 : 0);
        QCOMPARE(enOtra("select count(*) from expedientes_juzgados where codexpediente = :c", {{"c", codigo}}).toInt(), 0);
        QVERIFY(enOtra("select refpropia from expedientes where codigo = :c", {{"c", codigo}}).isNull());
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", otro}}).toInt(), 1);
        // A cancelled "Nuevo" gives way to the case file shown before; a dropped "Alta" leaves
        // the window empty.
        if (!quedaEnBase && !sigueEditando) {
            if (caso == "alta") QVERIFY(ventana()->qryDatos->vacia());
            else QCOMPARE(campo("CODIGO"), otro);
        }
    }

    // The keys of the case file, as a clerk uses them: F5 and Alt+C cancel what was typed, F3
    // and Alt+G save it, F10 asks to delete; none of them while its button is off.
    void teclasDeLaFicha()
    {
        const int codigo = crearExpediente(kAno, 2, {11});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        QWidget* marco = ventana()->window();
        marco->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(marco));
        auto* ref = hijo<QLineEdit>("edRefPropia");
        QVERIFY(ref);
        auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(ref, k, m); };
        auto refEnBase = [&] { return enOtra("select refpropia from expedientes where codigo = :c", {{"c", codigo}}).toString(); };

        tecla(Qt::Key_F3); // browsing: "&Grabar" and "&Cancelar" are off
        tecla(Qt::Key_G, Qt::AltModifier);
        tecla(Qt::Key_F5);
        QVERIFY(!ventana()->enEdicion());
        r << mrNo;
        tecla(Qt::Key_F10);
        QCOMPARE(r.textos(), QStringList{kBorrar});
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", codigo}}).toInt(), 1);

        const struct {
            const char* texto;
            Qt::Key tecla;
            Qt::KeyboardModifiers modificador;
            QString pregunta;
            bool graba;
        } casos[] = {{"REF-F5", Qt::Key_F5, Qt::NoModifier, kCancelar, false},
                     {"REF-F3", Qt::Key_F3, Qt::NoModifier, kGrabar, true},
                     {"REF-ALT-C", Qt::Key_C, Qt::AltModifier, kCancelar, false},
                     {"REF-ALT-G", Qt::Key_G, Qt::AltModifier, kGrabar, true}};
        QString guardada;
        for (const auto& c : casos) {
            teclear("edRefPropia", c.texto);
            QVERIFY2(ventana()->enEdicion(), c.texto);
            r.olvidar();
            r << mrSi;
            ref->setFocus();
            tecla(c.tecla, c.modificador);
            QCOMPARE(r.textos(), QStringList{c.pregunta});
            QVERIFY2(!ventana()->enEdicion(), c.texto);
            if (c.graba) guardada = c.texto;
            QCOMPARE(refEnBase(), guardada);
            QCOMPARE(ref->text(), guardada);
        }
    }

    // "Borrar": refused with its own message when the case file has invoices; otherwise the
    // question, and the database refuses while actions, entries, pro-formas or mail refer to
    // it; a case file with only links goes with its links.
    void borrar_data()
    {
        QTest::addColumn<QString>("con");
        QTest::addColumn<QList<int>>("respuestas");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<bool>("borrado");
        QTest::newRow("sólo enlaces") << "" << QList<int>{mrSi} << QStringList{kBorrar} << true;
        QTest::newRow("respuesta No") << "" << QList<int>{mrNo} << QStringList{kBorrar} << false;
        QTest::newRow("con factura") << "VOLUNTA" << QList<int>{mrOk} << QStringList{kConFacturas} << false;
        QTest::newRow("con proforma") << "PRE_VOLUNTA" << QList<int>{mrSi, mrOk} << QStringList{kBorrar, kRechazo} << false;
        QTest::newRow("con actuación") << "EXPEDIENTES_ACTUACIONES" << QList<int>{mrSi, mrOk} << QStringList{kBorrar, kRechazo} << false;
        QTest::newRow("con apunte") << "ESPEDIENTES_CUENTAS" << QList<int>{mrSi, mrOk} << QStringList{kBorrar, kRechazo} << false;
        QTest::newRow("con correo") << "EXPEDIENTES_MAIL" << QList<int>{mrSi, mrOk} << QStringList{kBorrar, kRechazo} << false;
    }
    void borrar()
    {
        QFETCH(QString, con);
        QFETCH(QList<int>, respuestas);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, borrado);
        const int codigo = crearExpediente(kAno, 4, {10, 11});
        dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (:c, 30, '1/24')", {{"c", codigo}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:c, 20)", {{"c", codigo}});
        if (con == "VOLUNTA" || con == "PRE_VOLUNTA")
            dm->ejecutar(QString("INSERT INTO %1 (CODEXPEDIENTE, EUROTOTAL, AEUROIMPORTE) VALUES (:c, 100, 0)").arg(con), {{"c", codigo}});
        if (con == "EXPEDIENTES_ACTUACIONES")
            dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION) VALUES (1, :c, 'VISTA')", {{"c", codigo}});
        if (con == "ESPEDIENTES_CUENTAS")
            dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, SALIDA, FACTURAR) VALUES (1, :c, 'GASTO', 10, 'S')",
                         {{"c", codigo}});
        if (con == "EXPEDIENTES_MAIL")
            dm->ejecutar("INSERT INTO EXPEDIENTES_MAIL (CODEXPEDIENTE, ASUNTO) VALUES (:c, 'CITACIÓN')", {{"c", codigo}});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        for (int x : respuestas) r << x;
        pulsar("bDelete");
        QCOMPARE(r.textos(), mensajes);
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", codigo}}).toInt(), borrado ? 0 : 1);
        const int enlaces = enOtra("select (select count(*) from expedientes_clientes where codexpediente = :c) + "
                                   "(select count(*) from expedientes_juzgados where codexpediente = :c) + "
                                   "(select count(*) from expedientes_contrarios where codexpediente = :c) from rdb$database",
                                   {{"c", codigo}})
                                .toInt();
        QCOMPARE(enlaces, borrado ? 0 : 4);
        QCOMPARE(ventana()->qryDatos->vacia(), borrado);
    }

    // Pending edits are dropped only after the question: when another case file is opened in
    // the window and when the window is closed.
    void edicionPendiente_data()
    {
        QTest::addColumn<bool>("cerrando"); // closing the window, or re-pointing it
        QTest::addColumn<int>("respuesta");
        QTest::newRow("abrir otro, No") << false << int(mrNo);
        QTest::newRow("abrir otro, Si") << false << int(mrSi);
        QTest::newRow("cerrar, No") << true << int(mrNo);
        QTest::newRow("cerrar, Si") << true << int(mrSi);
    }
    void edicionPendiente()
    {
        QFETCH(bool, cerrando);
        QFETCH(int, respuesta);
        const int primero = crearExpediente(kAno, 1, {10});
        const int segundo = crearExpediente(kAno, 2, {11});
        prueba::Respuestas r;
        AbrirExpediente(primero);
        teclear("edRefPropia", "SIN GRABAR");
        r << respuesta;
        if (cerrando) ventana()->parentWidget()->close(); // its frame's close box: "Cerrar" is off while editing
        else AbrirExpediente(segundo);
        QCOMPARE(r.textos(), QStringList{kPendientes});
        if (respuesta == mrNo) {
            QVERIFY(ventana());
            QVERIFY(ventana()->enEdicion());
            QCOMPARE(campo("CODIGO"), primero);
            QCOMPARE(hijo<QLineEdit>("edRefPropia")->text(), QString("SIN GRABAR"));
        } else if (cerrando) {
            QTRY_VERIFY(!ventana());
        } else {
            QCOMPARE(campo("CODIGO"), segundo);
            QVERIFY(!ventana()->enEdicion());
        }
        QVERIFY(enOtra("select refpropia from expedientes where codigo = :c", {{"c", primero}}).isNull());
        // Without an edit nothing is asked.
        if (ventana() && respuesta == mrSi) {
            AbrirExpediente(primero);
            QCOMPARE(campo("CODIGO"), primero);
        }
    }

    // ------------------------------------------------------------ close and reopen

    void cerrarYReabrir_data()
    {
        QTest::addColumn<int>("pendientes");
        QTest::addColumn<QString>("pregunta");
        QTest::newRow("con dos actuaciones pendientes")
            << 2 << "Existen actuaciones pendientes de finalizar, ¿Está seguro de cerrar el expediente actual? ";
        QTest::newRow("sin pendientes") << 0 << "¿Está seguro de cerrar el expediente actual?";
    }
    void cerrarYReabrir()
    {
        QFETCH(int, pendientes);
        QFETCH(QString, pregunta);
        const int codigo = crearExpediente(kAno, 1, {10});
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, REALIZADA) VALUES (100, :c, 'HECHA', 'S')",
                     {{"c", codigo}});
        for (int i = 0; i < pendientes; ++i)
            dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, REALIZADA) VALUES (:i, :c, 'PTE', 'N')",
                         {{"i", 200 + i}, {"c", codigo}});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        QCOMPARE(hijo<QLineEdit>("edPendientes")->text(), QString::number(pendientes));
        QCOMPARE(hijo<QLineEdit>("edRealizadas")->text(), QString("1"));
        QCOMPARE(hijo<QLineEdit>("edTotalActuaciones")->text(), QString::number(pendientes + 1));
        QVERIFY(boton("btnCerrar")->isEnabled());
        QVERIFY(!boton("btnAbrir")->isEnabled());

        r << mrNo;
        pulsar("btnCerrar");
        QCOMPARE(enOtra("select cerrado from expedientes where codigo = :c", {{"c", codigo}}).toString(), QString("N"));

        r << mrSi << mrOk;
        pulsar("btnCerrar");
        QCOMPARE(r.textos(), (QStringList{pregunta, pregunta, "El expediente ha sido cerrado correctamente"}));
        QCOMPARE(enOtra("select cerrado from expedientes where codigo = :c", {{"c", codigo}}).toString(), QString("S"));
        QCOMPARE(campo("CODIGO"), codigo);
        QVERIFY(!boton("btnCerrar")->isEnabled());
        QVERIFY(boton("btnAbrir")->isEnabled());

        // Still editable while closed; the close and reopen buttons wait for the edit to end.
        teclear("edRefPropia", "CERRADO PERO EDITABLE");
        QVERIFY(!boton("btnAbrir")->isEnabled());
        r << mrSi;
        pulsar("bCancel");

        r.olvidar();
        r << mrSi << mrOk;
        pulsar("btnAbrir");
        QCOMPARE(r.textos(), (QStringList{"¿Está seguro de volver a abrir el expediente actual?", "El expediente ha sido abierto correctamente"}));
        QCOMPARE(enOtra("select cerrado from expedientes where codigo = :c", {{"c", codigo}}).toString(), QString("N"));
        QVERIFY(boton("btnCerrar")->isEnabled());
        QVERIFY(!boton("btnAbrir")->isEnabled());
    }

    // ------------------------------------------------------------ tabs

    // "Seguro" follows the insurance box at once; the party tabs follow the case type's flags.
    void pestanasSegunTipoYSeguro()
    {
        dm->ejecutar("UPDATE TIPO_EXPEDIENTES SET TABJUZGADOS = 'N', TABCOLABORADORES = 'N' WHERE CODIGO = 2");
        const int codigo = crearExpediente(kAno, 1, {10}, 1);
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        auto* pc = hijo<QTabWidget>("pcFichas");
        auto visible = [pc](QWidget* w) { return pc->isTabVisible(pc->indexOf(w)); };
        QVERIFY(!visible(hijo("tsSeguro")));
        QVERIFY(visible(ventana()->pestanaEnlaces("Juzgados")));
        for (const char* siempre : {"tsGeneral", "tsDocumentacion"}) QVERIFY(visible(hijo(siempre)));

        hijo<QCheckBox>("chkSeguro")->click();
        QVERIFY(visible(hijo("tsSeguro")));
        QCOMPARE(ventana()->qryDatos->valor("CIASEGUROS").toString(), QString("S"));

        elegirCombo("cbTipoExpediente", 2);
        QVERIFY(!visible(ventana()->pestanaEnlaces("Juzgados")));
        QVERIFY(!visible(ventana()->pestanaEnlaces("Colaboradores")));
        QVERIFY(visible(ventana()->pestanaEnlaces("Contrarios")));
        QVERIFY(visible(ventana()->pestanaEnlaces("Clientes")));
        hijo<QCheckBox>("chkSeguro")->click();
        QVERIFY(!visible(hijo("tsSeguro")));
    }

    // ------------------------------------------------------------ summaries and invoices

    // The pending summary of the worked example (entries billed, not to be billed and of other
    // kinds do not count) and the billed summary with its debt, in exact cents.
    void resumenes()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        const struct {
            const char* tipo;
            const char* entrada;
            const char* salida;
            const char* facturar;
            const char* facturado;
        } apuntes[] = {{"SUPLIDO", "0", "5.00", "S", "N"},      {"GASTO", "0", "10.00", "S", "N"},
                       {"HONORARIOS", "0", "120.10", "S", "N"}, {"HONORARIOS", "0", "79.90", "S", "N"},
                       {"PROVISION", "50.00", "0", "S", "N"},   {"VARIOS", "0", "999", "S", "N"},
                       {"HONORARIOS", "0", "500", "S", "S"},    {"GASTO", "0", "300", "N", "N"}};
        int n = 1;
        // Provisions and outlays are posted to the journal, on accounts of the chart.
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('570-0000001', 'CAJA')");
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('561-0000001', 'PROVISIONES')");
        for (const auto& a : apuntes)
            dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, ENTRADA, SALIDA, FACTURAR, FACTURADO, FECHA, "
                         "CONTRAPARTIDA, CUENTA_PROVISION) VALUES (:n, :c, :t, :e, :s, :f, :fd, CURRENT_TIMESTAMP, '570-0000001', "
                         "'561-0000001')",
                         {{"n", n++}, {"c", codigo}, {"t", a.tipo}, {"e", QVariant::fromValue(Currency::deTexto(a.entrada))},
                          {"s", QVariant::fromValue(Currency::deTexto(a.salida))}, {"f", a.facturar}, {"fd", a.facturado}});
        dm->ejecutar("INSERT INTO VOLUNTA (CODEXPEDIENTE, EUROSUPLIDOS, EUROGASTOS, EUROHONORARIOS, EUROPROVISIONES, EUROIVA, "
                     "EUROIRPF, EUROTOTAL, AEUROIMPORTE) VALUES (:c, 0.1, 0.2, 100, 0, 21, 15, 106.30, 106.29)",
                     {{"c", codigo}});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        auto importe = [](const char* nombre) { return hijo<EditorImporte>(nombre)->importe(); };
        QCOMPARE(importe("edPteSuplidos"), Currency::deTexto("5.00"));
        QCOMPARE(importe("edPteGastos"), Currency::deTexto("10.00"));
        QCOMPARE(importe("edPteHonorarios"), Currency::deTexto("200.00"));
        QCOMPARE(importe("edPteProvisiones"), Currency::deTexto("50.00"));
        QCOMPARE(importe("edPteIva"), Currency::deTexto("44.10"));
        QCOMPARE(importe("edPteIrpf"), Currency::deTexto("31.50"));
        QCOMPARE(importe("edPteTotal"), Currency::deTexto("177.60"));
        QCOMPARE(importe("edFacSuplidos"), Currency::deTexto("0.10"));
        QCOMPARE(importe("edFacGastos"), Currency::deTexto("0.20"));
        QCOMPARE(importe("edFacTotal"), Currency::deTexto("106.30"));
        QCOMPARE(importe("edFacPagado"), Currency::deTexto("106.29"));
        QCOMPARE(importe("edFacDeuda"), Currency::deTexto("0.01"));
        QCOMPARE(hijo<QWidget>("edFacDeuda")->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(hijo<QWidget>("edFacDeuda")->focusPolicy(), Qt::NoFocus);

        dm->ejecutar("UPDATE VOLUNTA SET AEUROIMPORTE = 106.30");
        ventana()->calcularFacturado();
        QCOMPARE(importe("edFacDeuda"), Currency());
        QCOMPARE(hijo<QWidget>("edFacDeuda")->palette().color(QPalette::Text), QColor(Qt::black));

        // "Total" of the amounts follows what is typed.
        teclear("edCuantia", "1000,50");
        teclear("edIntereses", "20,25");
        teclear("edCostas", "0,25");
        QCOMPARE(importe("edTotal"), Currency::deTexto("1021.00"));
        r << mrSi;
        pulsar("bCancel");
    }

    // Deleting an invoice: refused while it has a payment (0.01 is one); otherwise its entries
    // become billable again and it goes, in one step. Pro-formas alike, without the payment
    // check.
    void borrarFacturas_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("pagado");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<bool>("borrada");
        const QString pregunta = "¿Está seguro de eliminar la factura seleccionada?";
        QTest::newRow("pagado 0,01") << "VOLUNTA" << "0.01"
                                     << QStringList{"La factura no se puede eliminar porque está pagada, antes \r\ndebe eliminar el cobro"}
                                     << false;
        QTest::newRow("sin pagar") << "VOLUNTA" << "0" << QStringList{pregunta} << true;
        QTest::newRow("proforma") << "PRE_VOLUNTA" << "0"
                                  << QStringList{"¿Está seguro de eliminar la factura proforma seleccionada?"} << true;
    }
    void borrarFacturas()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, pagado);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, borrada);
        registrarServiciosFacturas(); // the invoice delete every invoice list shares
        const int codigo = crearExpediente(kAno, 1, {10});
        dm->ejecutar(QString("INSERT INTO %1 (CODRECAUDACION, CODEXPEDIENTE, ULTFACTURA, EUROHONORARIOS, EUROTOTAL, AEUROIMPORTE) "
                             "VALUES (500, :c, '0007', 100, 121, :p)").arg(tabla),
                     {{"c", codigo}, {"p", QVariant::fromValue(Currency::deTexto(pagado))}});
        dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, SALIDA, FACTURAR, FACTURADO, CODRECAUDACION) "
                     "VALUES (1, :c, 'HONORARIOS', 100, 'S', 'S', 500)",
                     {{"c", codigo}});
        // A pro-forma is deleted by billing's shared delete, as the program registers it.
        serviciosFacturas().EliminarProforma = EliminarProformaSinPregunta;
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        const bool proforma = tabla == "PRE_VOLUNTA";
        Consulta* lista = proforma ? ventana()->qryProformas : ventana()->qryFacturas;
        QCOMPARE(lista->totalFilas(), 1);
        QCOMPARE(hijo<EditorImporte>("edPteHonorarios")->importe(), Currency());
        for (int i = 0; i < mensajes.size(); ++i) r << (mensajes[i].startsWith("¿") ? mrSi : mrOk);
        pulsarBoton(proforma ? "btnEliminarProforma" : "btnEliminarFactura");
        QCOMPARE(r.textos(), mensajes);
        QCOMPARE(enOtra(QString("select count(*) from %1").arg(tabla)).toInt(), borrada ? 0 : 1);
        QCOMPARE(enOtra("select facturado from espedientes_cuentas where codigo = 1").toString(), QString(borrada ? "N" : "S"));
        QCOMPARE(lista->totalFilas(), borrada ? 0 : 1);
        QCOMPARE(hijo<EditorImporte>("edPteHonorarios")->importe(), borrada ? Currency::deUnidades(100) : Currency());
    }

    // Invoice rows: returned and owing in blue, otherwise not fully paid in red on the invoice
    // backgrounds, paid ones (also one returned once and collected again) in the grid's colours.
    void coloresDeFacturas()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        const char* filas[] = {"(1, :c, 121, 121, 'N')", "(2, :c, 121, 120.99, 'N')", "(3, :c, 121, 0, 'S')",
                               "(4, :c, 121, 121, 'S')"};
        for (const char* f : filas)
            dm->ejecutar(QString("INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, EUROTOTAL, AEUROIMPORTE, DEVUELTO) VALUES %1").arg(f),
                         {{"c", codigo}});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        auto* g = hijo<RejillaDatos>("grFacturas");
        while (g->model()->canFetchMore(QModelIndex())) g->model()->fetchMore(QModelIndex());
        QCOMPARE(g->model()->rowCount(), 4);
        auto color = [g](int fila, int rol) { return g->model()->data(g->model()->index(fila, 0), rol).value<QColor>(); };
        QVERIFY(!color(0, Qt::ForegroundRole).isValid());
        QCOMPARE(color(1, Qt::ForegroundRole), QColor(Qt::red));
        QCOMPARE(color(1, Qt::BackgroundRole), QColor(0xD9, 0xEA, 0xF7));
        QCOMPARE(color(2, Qt::ForegroundRole), QColor(Qt::blue));
        QVERIFY(!color(3, Qt::ForegroundRole).isValid());
        QCOMPARE(g->model()->headerData(10, Qt::Horizontal).toString(), QString("Pagado"));
    }

    // ------------------------------------------------------------ links

    // Own clients: the first one linked is the principal one; a client linked twice is refused;
    // marking another principal and removing the principal one move the mark and the case
    // file's client name, as other workstations see them.
    void clientesYPrincipal()
    {
        prueba::Respuestas r;
        NuevoExpediente(1);
        const int codigo = campo("CODIGO");
        anadirCliente(10);
        anadirCliente(11);
        anadirCliente(12);
        r << mrOk;
        anadirCliente(10);
        QCOMPARE(r.textos(), QStringList{"Este cliente ya está incluido en el expediente"});
        const QString principales = "select x.codcliente from expedientes_clientes x where x.codexpediente = :c and x.principal = 'S'";
        auto principal = [&] { return enteros(*bd->segundaConexion(), principales, {{"c", codigo}}); };
        auto nombre = [&] { return enOtra("select nombrecliente from expedientes where codigo = :c", {{"c", codigo}}).toString(); };
        QCOMPARE(enOtra("select count(*) from expedientes_clientes where codexpediente = :c", {{"c", codigo}}).toInt(), 3);
        QCOMPARE(principal(), QList<int>{10});
        QCOMPARE(nombre(), QString("GARCÍA LÓPEZ, ANA"));

        PestanaEnlaces* p = ventana()->pestanaEnlaces("Clientes");
        QVERIFY(p->lista()->localizar("CODCLIENTE", 11));
        p->acPrincipal()->trigger();
        QCOMPARE(principal(), QList<int>{11});
        QCOMPARE(nombre(), QString("PÉREZ RUIZ, LUIS"));
        QCOMPARE(ventana()->qryDatos->valor("NOMBRECLIENTE").toString().trimmed(), QString("PÉREZ RUIZ, LUIS"));
        QVERIFY(p->lista()->localizar("CODCLIENTE", 11));
        QCOMPARE(p->lista()->valor("PRINCIPAL").toString(), QString("S"));

        r.olvidar();
        r << mrSi;
        QVERIFY(p->lista()->localizar("CODCLIENTE", 11));
        pulsarBoton("btnBorrarClientes");
        QCOMPARE(r.textos(), QStringList{"¿Está seguro de eliminar el cliente actual?"});
        QCOMPARE(principal(), QList<int>{10});
        QCOMPARE(nombre(), QString("GARCÍA LÓPEZ, ANA"));
        QVERIFY(p->lista()->localizar("CODCLIENTE", 10));
        QCOMPARE(p->lista()->valor("PRINCIPAL").toString(), QString("S"));

        for (int quedan : {2, 1}) {
            Q_UNUSED(quedan);
            r << mrSi;
            p->lista()->primero();
            pulsarBoton("btnBorrarClientes");
        }
        QCOMPARE(principal(), QList<int>{});
        QCOMPARE(nombre(), QString(""));
    }

    // Opposing parties keep their principal as own clients do: the first linked, a marked one,
    // the first remaining after the principal goes; the case file keeps its name.
    void contrariosYPrincipal()
    {
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (21, 'O''NEILL MUÑOZ, ROSA')");
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (22, 'TERCERO SL')");
        const int codigo = crearExpediente(kAno, 1, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        PestanaEnlaces* p = ventana()->pestanaEnlaces("Contrarios");
        for (int c : {20, 21, 22}) {
            elegirEnBusqueda(c);
            p->btnAnadir()->click();
        }
        auto principal = [&] {
            return enteros(*bd->segundaConexion(), "select codcliente from expedientes_contrarios where codexpediente = :c and principal = 'S'",
                           {{"c", codigo}});
        };
        auto nombre = [&] { return enOtra("select nombrecontrario from expedientes where codigo = :c", {{"c", codigo}}).toString(); };
        QCOMPARE(principal(), QList<int>{20});
        QCOMPARE(nombre(), QString("CONTRARIO PRIMERO"));
        QVERIFY(p->lista()->localizar("CODCLIENTE", 21));
        p->acPrincipal()->trigger();
        QCOMPARE(principal(), QList<int>{21});
        QCOMPARE(nombre(), QString("O'NEILL MUÑOZ, ROSA"));
        QCOMPARE(ventana()->qryDatos->valor("NOMBRECONTRARIO").toString().trimmed(), QString("O'NEILL MUÑOZ, ROSA"));
        r << mrSi;
        QVERIFY(p->lista()->localizar("CODCLIENTE", 21));
        p->btnBorrar()->click();
        QCOMPARE(principal(), QList<int>{20});
        QCOMPARE(nombre(), QString("CONTRARIO PRIMERO"));
        QCOMPARE(ventana()->qryDatos->valor("NOMBRECONTRARIO").toString().trimmed(), QString("CONTRARIO PRIMERO"));
    }

    // Another workstation links the same party while this one adds it: the database's
    // constraint refuses the second link and the user gets the kind's message, not an error.
    void mismoEnlaceDesdeOtroPuesto_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("insercion");
        QTest::addColumn<int>("parte");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("cliente") << "Clientes" << "INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :P)" << 11
                                 << "Este cliente ya está incluido en el expediente";
        QTest::newRow("contrario") << "Contrarios" << "INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :P)"
                                   << 20 << "Este contrario ya está incluido en el expediente";
    }
    void mismoEnlaceDesdeOtroPuesto()
    {
        QFETCH(QString, clave);
        QFETCH(QString, insercion);
        QFETCH(int, parte);
        QFETCH(QString, mensaje);
        const int codigo = crearExpediente(kAno, 1, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        auto otra = bd->segundaConexion();
        PestanaEnlaces* p = ventana()->pestanaEnlaces(clave);
        // The other workstation's link is written (not yet committed) after this one chose the
        // party, so this one's count does not see it; this one waits for it a second.
        dm->setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        prueba::alAparecer<TTfrmBuscar>([&](TTfrmBuscar* f) {
            otra->ejecutar(insercion, {{"E", codigo}, {"P", parte}});
            f->qrybuscar()->leerTodo();
            QVERIFY(f->qrybuscar()->localizar(QStringLiteral("CODIGO"), parte));
            f->FlatButton1()->click();
        });
        r << mrOk;
        p->btnAnadir()->click();
        QCOMPARE(r.textos(), QStringList{mensaje});
        unidad->confirmar();
        QCOMPARE(enOtra(QString("select count(*) from %1 where codexpediente = :c and codcliente = :p").arg(p->tipo().tabla),
                        {{"c", codigo}, {"p", parte}})
                     .toInt(),
                 1);
    }

    // Every other kind through the one implementation: its search dialog, its duplicate
    // message, its remove question, each change durable at once.
    void otrosEnlaces_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("tablaParte");
        QTest::addColumn<QString>("tablaEnlace");
        QTest::addColumn<QString>("duplicado");
        QTest::addColumn<QString>("pregunta");
        QTest::newRow("contrarios") << "Contrarios" << "CLIENTES_CON" << "EXPEDIENTES_CONTRARIOS"
                                    << "Este contrario ya está incluido en el expediente" << "¿Está seguro de eliminar el contario actual?";
        QTest::newRow("abogados") << "AbogadosCon" << "ABOGADOS_CON" << "EXPEDIENTES_ABOGADOS_CON"
                                  << "Este abogado ya está incluido en el expediente" << "¿Está seguro de eliminar el abogado actual?";
        QTest::newRow("procuradores") << "Procuradores" << "PROCURADORES" << "EXPEDIENTES_PROCURADORES"
                                      << "Este procurador ya está incluido en el expediente"
                                      << "¿Está seguro de eliminar el procurador actual?";
        QTest::newRow("procuradores contrarios") << "ProcuradoresCon" << "PROCURADORES_CON" << "EXPEDIENTES_PROCURADORES_CON"
                                                 << "Este procurador ya está incluido en el expediente"
                                                 << "¿Está seguro de eliminar el procurador actual?";
        QTest::newRow("colaboradores") << "Colaboradores" << "COLABORADORES" << "EXPEDIENTES_COLABORADORES"
                                       << "Este colaborador ya está incluido en el expediente"
                                       << "¿Está seguro de eliminar el colaborador actual?";
        QTest::newRow("organismos") << "Organismos" << "ORGANISMOS" << "EXPEDIENTES_ORGANISMOS"
                                    << "Este organismo ya está incluido en el expediente" << "¿Está seguro de eliminar el organismo actual?";
    }
    void otrosEnlaces()
    {
        QFETCH(QString, clave);
        QFETCH(QString, tablaParte);
        QFETCH(QString, tablaEnlace);
        QFETCH(QString, duplicado);
        QFETCH(QString, pregunta);
        dm->ejecutar(QString("INSERT INTO %1 (CODIGO, APEYNOM, TEL) VALUES (40, 'PARTE DE PRUEBA', '600')").arg(tablaParte));
        const int codigo = crearExpediente(kAno, 1, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        PestanaEnlaces* p = ventana()->pestanaEnlaces(clave);
        QVERIFY(p);
        QCOMPARE(hijo<QTabWidget>("pcFichas")->tabText(hijo<QTabWidget>("pcFichas")->indexOf(p)), p->tipo().pestana);
        auto enlaces = [&] { return enOtra(QString("select count(*) from %1 where codexpediente = :c").arg(tablaEnlace), {{"c", codigo}}).toInt(); };
        bool visto = false;
        elegirEnBusqueda(40, &visto);
        p->btnAnadir()->click();
        QVERIFY(visto);
        QCOMPARE(enlaces(), 1);
        QCOMPARE(p->lista()->totalFilas(), 1);
        QCOMPARE(p->lista()->valor("APEYNOM").toString().trimmed(), QString("PARTE DE PRUEBA"));

        r << mrOk;
        elegirEnBusqueda(40);
        p->btnAnadir()->click();
        QCOMPARE(r.textos(), QStringList{duplicado});
        QCOMPARE(enlaces(), 1);

        r.olvidar();
        r << mrNo << mrSi;
        p->btnBorrar()->click();
        QCOMPARE(enlaces(), 1);
        p->btnBorrar()->click();
        QCOMPARE(r.textos(), (QStringList{pregunta, pregunta}));
        QCOMPARE(enlaces(), 0);
        QCOMPARE(p->lista()->totalFilas(), 0);
    }

    // Courts: each link asks its case number (capitals, at most 14 characters); one court up
    // to eleven times, the twelfth refused without asking; marking one link of a court linked
    // twice marks only that link.
    void juzgados()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        bool visto = false;
        prueba::alAparecer<TfrmPedirAsunto>(
            [](TfrmPedirAsunto* f) {
                QCOMPARE(f->windowTitle(), QString("Introduzca el número de auto"));
                QCOMPARE(f->edJuzgado()->text(), QString("JUZGADO DE PRIMERA INSTANCIA Nº 3"));
                QVERIFY(!f->edJuzgado()->isEnabled());
                QTest::keyClicks(f->edAsunto(), "abc 1234/2024 xxxxxxx");
                f->btnAceptar()->click();
            },
            &visto);
        elegirEnBusqueda(30);
        pulsarBoton("btnAnadirJuzgados");
        QVERIFY(visto);
        QCOMPARE(enOtra("select trim(asunto) from expedientes_juzgados where codexpediente = :c", {{"c", codigo}}).toString(),
                 QString("ABC 1234/2024"));
        for (int i = 2; i <= 11; ++i) anadirJuzgado(30, QString("%1/2024").arg(i));
        QCOMPARE(enOtra("select count(*) from expedientes_juzgados where codexpediente = :c", {{"c", codigo}}).toInt(), 11);

        bool preguntado = false;
        numeroDeAutos("12/2024", &preguntado, 300);
        r << mrOk;
        elegirEnBusqueda(30);
        pulsarBoton("btnAnadirJuzgados");
        QCOMPARE(r.textos(), QStringList{"Este juzgado ya está incluido en el expediente"});
        QTest::qWait(400);
        QVERIFY(!preguntado);
        QCOMPARE(enOtra("select count(*) from expedientes_juzgados where codexpediente = :c", {{"c", codigo}}).toInt(), 11);

        PestanaEnlaces* p = ventana()->pestanaEnlaces("Juzgados");
        QVERIFY(p->lista()->localizar("ASUNTO", "5/2024"));
        const int enlace = p->lista()->valor("CODIGO").toInt();
        p->acPrincipal()->trigger();
        QCOMPARE(enteros(*bd->segundaConexion(), "select codigo from expedientes_juzgados where codexpediente = :c and principal = 'S'",
                         {{"c", codigo}}),
                 QList<int>{enlace});
    }

    // ------------------------------------------------------------ commands of other subsystems

    // The commands that open other subsystems' windows stay off until the program registers
    // them; once registered they get the case file's code, number and year.
    void serviciosRegistrados()
    {
        const int codigo = crearExpediente(kAno, 7, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        for (const char* b : {"btnFactura", "btnmail", "btnImprimir"}) QVERIFY2(!boton(b)->isEnabled(), b);
        for (const char* b : {"btnActuaciones", "btnNuevaActuacion", "btnNuevaFactura", "btnImprimirFactura", "btnCobrar",
                              "btnImprimirProforma", "btnTraspasar", "btnEscanear"})
            QVERIFY2(!hijo(b)->isEnabled(), b);
        QVERIFY(hijo("btnListadoActuaciones")->isEnabled());
        QVERIFY(hijo("btnWord")->isEnabled()); // the program's own name prompt until templates bring theirs

        QStringList llamadas;
        ServiciosExpediente& s = serviciosExpediente();
        s.MostrarCuentasExpediente = [&](int c, int n, int a) { llamadas << QString("cuentas %1 %2/%3").arg(c).arg(n).arg(a); };
        s.MailDeExpediente = [&](int c) { llamadas << QString("mail %1").arg(c); };
        s.BuscaPlantilla = [&](QString& campo, int fuente, bool& acepta) {
            llamadas << QString("plantilla %1 %2").arg(campo).arg(fuente);
            campo = "CARTA1";
            acepta = true;
        };
        s.ejecutarInformePorNombre = [&](const QString& n, const QString& w, bool visible) {
            llamadas << QString("combinar %1 [%2] %3").arg(n, w).arg(visible);
        };
        s.ActuacionesExpediente = [&](int c, int n, int a) { llamadas << QString("actuaciones %1 %2/%3").arg(c).arg(n).arg(a); };
        AbrirExpediente(codigo);
        pulsar("btnFactura");
        pulsar("btnmail");
        pulsar("btnImprimir");
        pulsarBoton("btnActuaciones");
        pulsarBoton("btnNuevaActuacion");
        const QString c = QString::number(codigo);
        QCOMPARE(llamadas, (QStringList{"cuentas " + c + QString(" 7/%1").arg(kAno), "mail " + c, "plantilla NOMBRECORTO 57",
                                        "combinar CARTA1 [AND E.CODIGO = " + c + "] 0", "actuaciones " + c + QString(" 7/%1").arg(kAno),
                                        "actuaciones " + c + QString(" 7/%1").arg(kAno)}));
    }

    // "Facturación": only for users whose billing flag is exactly 'N', and only for a case file
    // with an own client.
    void guardasDeFacturacion_data()
    {
        QTest::addColumn<QString>("ocultar");
        QTest::addColumn<bool>("conCliente");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin permiso") << "S" << true << "No tiene privilegios de acceso para acceder a esta zona";
        QTest::newRow("permiso vacío") << "" << true << "No tiene privilegios de acceso para acceder a esta zona";
        QTest::newRow("sin cliente propio") << "N" << false << "Debe indicar algún cliente propio";
        QTest::newRow("permitido") << "N" << true << "";
    }
    void guardasDeFacturacion()
    {
        QFETCH(QString, ocultar);
        QFETCH(bool, conCliente);
        QFETCH(QString, mensaje);
        personal.OcultarFacturacion = ocultar;
        int llamadas = 0;
        serviciosExpediente().MostrarCuentasExpediente = [&](int, int, int) { ++llamadas; };
        const int codigo = crearExpediente(kAno, 1, conCliente ? QList<int>{10} : QList<int>{});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        if (!mensaje.isEmpty()) r << mrOk;
        pulsarBoton("btnNuevaFactura");
        QCOMPARE(r.textos(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
        QCOMPARE(llamadas, mensaje.isEmpty() ? 1 : 0);
    }

    // The actions are reached only once the case file's edit is saved.
    void actuacionesTrasGrabar()
    {
        int llamadas = 0;
        serviciosExpediente().ActuacionesExpediente = [&](int, int, int) { ++llamadas; };
        prueba::Respuestas r;
        AbrirExpediente(crearExpediente(kAno, 1, {10}));
        teclear("edRefProcurador", "P-1");
        r << mrOk;
        pulsarBoton("btnActuaciones");
        QCOMPARE(r.textos(), QStringList{"Debe grabar los cambios del expediente antes de acceder a las actuaciones"});
        QCOMPARE(llamadas, 0);
        r << mrSi;
        pulsar("bCancel");
        pulsarBoton("btnActuaciones");
        QCOMPARE(llamadas, 1);
    }

    // "Letra" completes the injured person's identity number, putting the row in edit.
    void letra()
    {
        prueba::Respuestas r;
        AbrirExpediente(crearExpediente(kAno, 1, {10}));
        hijo<QCheckBox>("chkSeguro")->click();
        r << mrSi;
        pulsar("bpost");
        hijo<QLineEdit>("edDni")->setText("12345678");
        pulsarBoton("btnLetra");
        QVERIFY(ventana()->enEdicion());
        QCOMPARE(ventana()->qryDatos->valor("SINIESTRO_DNI").toString(), QString("12345678Z"));
        QCOMPARE(hijo<QLineEdit>("edDni")->text(), QString("12345678Z"));
        r << mrSi;
        pulsar("bCancel");
    }

    // "Listado de actuaciones": the case file's actions with its number and principal client,
    // and the office's data, in the report preview.
    void listadoDeActuaciones()
    {
        const int codigo = crearExpediente(kAno, 7, {11, 10});
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, PRECIO, REALIZADA) "
                     "VALUES (1, :c, 'DEMANDA', 120.50, 'S')", {{"c", codigo}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, PRECIO, REALIZADA) "
                     "VALUES (2, :c, 'VISTA ORAL', 80, 'N')", {{"c", codigo}});
        dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'BUFETE PRUEBA'");
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        const informe::FuentesInforme f = ventana()->fuentesListadoActuaciones();
        const informe::FuenteInforme& a = f.fuente(f.indice("fsActuaciones"));
        QCOMPARE(a.filas(), 2);
        QCOMPARE(a.valor(0, a.columna("DESCRIPCION")).toString(), QString("VISTA ORAL"));
        QCOMPARE(a.valor(0, a.columna("NumeroExpediente")).toString(), QString("7/%1").arg(kAno));
        QCOMPARE(a.valor(1, a.columna("ClientePrincipal")).toString(), QString("PÉREZ RUIZ, LUIS"));
        QVERIFY(f.indice("fsEmpresaWs") >= 0);

        bool visto = false;
        int paginas = 0;
        QString texto;
        prueba::alAparecer<TfrmImprimir>(
            [&](TfrmImprimir* v) {
                paginas = v->documento().numPaginas();
                texto = v->documento().textoPagina(0);
                v->close();
            },
            &visto);
        pulsarBoton("btnListadoActuaciones");
        QVERIFY(visto);
        QCOMPARE(paginas, 1);
        for (const char* t : {"BUFETE PRUEBA", "DEMANDA", "VISTA ORAL", "PÉREZ RUIZ, LUIS", "200,50"})
            QVERIFY2(texto.contains(QString::fromUtf8(t)), t);
    }

    // Sent mail: removed only on "Si", and for good.
    void correosEnviados()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        dm->ejecutar("INSERT INTO EXPEDIENTES_MAIL (CODEXPEDIENTE, ASUNTO, DESTINATARIOS) VALUES (:c, 'CITACIÓN', 'a@b.es')", {{"c", codigo}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_MAIL (CODEXPEDIENTE, ASUNTO, DESTINATARIOS) VALUES (:c, 'SENTENCIA', 'a@b.es')", {{"c", codigo}});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        QCOMPARE(ventana()->qryMail->totalFilas(), 2);
        r << mrNo << mrSi;
        pulsarBoton("btnEliminarMail");
        QCOMPARE(enOtra("select count(*) from expedientes_mail where codexpediente = :c", {{"c", codigo}}).toInt(), 2);
        pulsarBoton("btnEliminarMail");
        QCOMPARE(r.textos(), (QStringList{"¿Está seguro de eliminar el mail?", "¿Está seguro de eliminar el mail?"}));
        QCOMPARE(enteros(*bd->segundaConexion(), "select count(*) from expedientes_mail where asunto = 'SENTENCIA'"), QList<int>{1});
        QCOMPARE(ventana()->qryMail->totalFilas(), 1);
    }

    // After every post and when the window closes, an open case file list is read again and
    // stands on this case file (the list window's record query is qryDatos).
    void listaDeExpedientesSeRefresca()
    {
        const int otro = crearExpediente(kAno, 1, {11});
        auto* lista = new QWidget;
        lista->setObjectName("frmListadoExpedientes");
        auto* q = new Consulta(lista, "qryDatos");
        q->setSql("SELECT * FROM EXPEDIENTES ORDER BY ANO, NUMERO");
        q->abrir();
        MostrarHija(lista);
        QCOMPARE(q->totalFilas(), 1);
        prueba::Respuestas r;
        NuevoExpediente(1);
        anadirCliente(10); // stores the case file
        const int codigo = campo("CODIGO");
        QCOMPARE(q->totalFilas(), 2);
        QCOMPARE(q->valor("CODIGO").toInt(), codigo);
        q->localizar("CODIGO", otro);
        pulsar("btnSalir");
        QTRY_VERIFY(!ventana());
        QCOMPARE(q->valor("CODIGO").toInt(), codigo);
    }

    // "Traspasar a factura oficial" runs billing's shared transfer (which asks, issues and tells)
    // on the selected pro-forma, and then shows the invoice among the invoices and no longer among
    // the pro-formas.
    void traspasarProforma()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        dm->ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, EUROTOTAL) VALUES (77, :c, 121)", {{"c", codigo}});
        QList<int> traspasadas;
        serviciosFacturas().TraspasarProforma = [&](int recaudacion) {
            traspasadas << recaudacion;
            UnidadTrabajo u;
            dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, EUROTOTAL, AEUROIMPORTE) "
                         "SELECT CODRECAUDACION, CODEXPEDIENTE, EUROTOTAL, 0 FROM PRE_VOLUNTA WHERE CODRECAUDACION = :C",
                         {{"C", recaudacion}});
            dm->ejecutar("DELETE FROM PRE_VOLUNTA WHERE CODRECAUDACION = :C", {{"C", recaudacion}});
            u.confirmar();
            return true;
        };
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        QCOMPARE(ventana()->qryProformas->totalFilas(), 1);
        pulsarBoton("btnTraspasar");
        QCOMPARE(traspasadas, QList<int>{77});
        QCOMPARE(ventana()->qryFacturas->totalFilas(), 1);
        QCOMPARE(ventana()->qryProformas->totalFilas(), 0);
    }

    // Each action shows whether its documents folder holds a document (folders and hidden
    // files do not count), pending ones in red and done ones in green.
    void actuacionesConAdjuntos()
    {
        const int codigo = crearExpediente(kAno, 1, {10});
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, REALIZADA) VALUES (12345, :c, 'CON DOC', 'S')",
                     {{"c", codigo}});
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, REALIZADA) VALUES (77, :c, 'SIN DOC', 'N')",
                     {{"c", codigo}});
        CrearCarpetaDocumentos(CarpetaActuacion(12345) + "/subcarpeta");
        CrearCarpetaDocumentos(CarpetaActuacion(77) + "/subcarpeta");
        for (const QString& f : {CarpetaActuacion(12345) + "/acta.pdf", CarpetaActuacion(77) + "/.oculto"}) {
            QFile fichero(f);
            QVERIFY(fichero.open(QIODevice::WriteOnly));
        }
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        Consulta* a = ventana()->qryActuaciones;
        a->leerTodo();
        QCOMPARE(a->valorEn(0, "CODIGO").toInt(), 12345); // newest first
        QCOMPARE(a->valorEn(0, "ADJUNTOS").toInt(), 0);
        QCOMPARE(a->valorEn(1, "ADJUNTOS").toInt(), 1);
        auto* g = hijo<RejillaDatos>("grActuaciones");
        while (g->model()->canFetchMore(QModelIndex())) g->model()->fetchMore(QModelIndex());
        QCOMPARE(g->model()->data(g->model()->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
        QCOMPARE(g->model()->data(g->model()->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!g->model()->data(g->model()->index(0, 4), Qt::DecorationRole).isNull());
        QVERIFY(g->model()->data(g->model()->index(1, 4), Qt::DecorationRole).isNull());
    }

    // The documents of a new case file wait in a folder of their own until it is saved: saved,
    // they go to the folder of its number (the number it really got); cancelled, nothing of
    // them stays anywhere, and the next case file of that number starts empty; a folder of a
    // free number that already holds documents is moved aside, never handed over in silence.
    void documentosDeUnExpedienteNuevo_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("grabado") << "grabado";
        QTest::newRow("cancelado") << "cancelado";
        QTest::newRow("renumerado al grabar") << "renumerado";
        QTest::newRow("carpeta del número ya ocupada") << "ocupada";
    }
    void documentosDeUnExpedienteNuevo()
    {
        QFETCH(QString, caso);
        crearExpediente(kAno, 1, {11});
        const QString documento = bd->carpeta() + "/demanda.txt";
        {
            QFile f(documento);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("demanda del cliente A");
        }
        const QString anterior = CarpetaExpediente(kAno, 2) + "/de_otro_cliente.txt";
        if (caso == "ocupada") {
            // The folder a case file 2 deleted long ago left behind.
            CrearCarpetaDocumentos(CarpetaExpediente(kAno, 2));
            QFile f(anterior);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("papeles de otro cliente");
        }
        prueba::Respuestas r;
        NuevoExpediente(1);
        QCOMPARE(campo("NUMERO"), 2);
        QVERIFY(ventana()->asociarFichero(documento));
        // Nowhere a number's folder yet.
        QVERIFY(!ventana()->carpetaActual().startsWith(CarpetaExpediente(kAno, 2)));
        QVERIFY(QFileInfo::exists(ventana()->carpetaActual() + "/demanda.txt"));
        QCOMPARE(QFileInfo::exists(CarpetaExpediente(kAno, 2)), caso == "ocupada");
        QTRY_COMPARE(ventana()->panelDocumentos()->nombresMostrados(), QStringList{"demanda.txt"});
        const QString provisional = ventana()->carpetaActual();

        if (caso == "cancelado") {
            r << mrSi;
            pulsar("bCancel");
            QVERIFY(!QFileInfo::exists(provisional));
            QVERIFY(!QFileInfo::exists(CarpetaExpediente(kAno, 2)));
            // The next case file takes number 2 and finds nothing in its folder.
            NuevoExpediente(1);
            QCOMPARE(campo("NUMERO"), 2);
            QVERIFY(!QFileInfo::exists(ventana()->carpetaActual()));
        }
        int numero = 2;
        if (caso == "renumerado") {
            // Another workstation saves number 2 first: this one is saved as number 3.
            auto otra = bd->segundaConexion();
            otra->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOEXPEDIENTE, CERRADO) "
                           "VALUES (GEN_ID(GEN_EXPEDIENTES, 1), 2, :A, 1, 'N')",
                           {{"A", kAno}});
            r << mrOk;
            numero = 3;
        }
        anadirCliente(10);
        QCOMPARE(campo("NUMERO"), numero);
        elegirCombo("cbTipoAsunto", 1);
        elegirCombo("cbTipoProcedimiento", 1);
        r << mrSi;
        if (caso == "ocupada") r << mrOk;
        r.olvidar();
        pulsar("bpost");
        QVERIFY(!ventana()->enEdicion());
        const QString carpeta = CarpetaExpediente(kAno, numero);
        QCOMPARE(ventana()->carpetaActual(), carpeta);
        QVERIFY(!QFileInfo::exists(provisional));
        const QStringList dentro = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
        if (caso == "cancelado") {
            QCOMPARE(dentro, QStringList{});
        } else {
            QCOMPARE(dentro, QStringList{"demanda.txt"});
        }
        if (caso == "renumerado") QVERIFY(!QFileInfo::exists(CarpetaExpediente(kAno, 2)));
        if (caso == "ocupada") {
            const QString apartada = CarpetaExpediente(kAno, 2) + " (anterior)";
            QCOMPARE(r.textos().last(), QString("La carpeta de documentos %1 ya existía con documentos que no son de este "
                                                "expediente: se ha conservado como %2 y este expediente empieza con su carpeta propia.")
                                            .arg(CarpetaExpediente(kAno, 2), apartada));
            QVERIFY(QFileInfo::exists(apartada + "/de_otro_cliente.txt"));
        }
        // Nothing is left waiting.
        QVERIFY(QDir(CarpetaArchivos() + "/.NUEVOS").isEmpty());
    }

    // Closing a case file another workstation deleted meanwhile writes nothing and says so:
    // never "El expediente ha sido cerrado correctamente" with nothing written.
    void cerrarUnoBorradoEnOtroPuesto()
    {
        const int codigo = crearExpediente(kAno, 8, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        auto otra = bd->segundaConexion();
        otra->ejecutar("DELETE FROM EXPEDIENTES_CLIENTES WHERE CODEXPEDIENTE = :c", {{"c", codigo}});
        otra->ejecutar("DELETE FROM EXPEDIENTES WHERE CODIGO = :c", {{"c", codigo}});
        r << mrSi << mrSi;
        pulsar("btnCerrar");
        QCOMPARE(r.textos(), (QStringList{"¿Está seguro de cerrar el expediente actual?",
                                          Consulta::textoRegistroEliminado() + "\r\n" + textosRegistro::preguntaReleer()}));
        // Read again at the user's word: the case file is gone from the window as well.
        QVERIFY(ventana()->qryDatos->vacia());
        QVERIFY(!ventana()->enEdicion());
        QCOMPARE(enOtra("select count(*) from expedientes where codigo = :c", {{"c", codigo}}).toInt(), 0);
    }

    // A saved case file given another number takes its folder along.
    void renumerarLlevaLaCarpeta()
    {
        const int codigo = crearExpediente(kAno, 5, {10});
        const QString documento = bd->carpeta() + "/poder.txt";
        {
            QFile f(documento);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("poder");
        }
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        QVERIFY(ventana()->asociarFichero(documento));
        teclear("edNumero", "7");
        r << mrSi;
        pulsar("bpost");
        QCOMPARE(enOtra("select numero from expedientes where codigo = :c", {{"c", codigo}}).toInt(), 7);
        QCOMPARE(ventana()->carpetaActual(), CarpetaExpediente(kAno, 7));
        QVERIFY(QFileInfo::exists(CarpetaExpediente(kAno, 7) + "/poder.txt"));
        QVERIFY(!QFileInfo::exists(CarpetaExpediente(kAno, 5)));
    }

    // "Asociar" copies a document into the case file's folder; one of the same name is replaced
    // only after the question; the folder's view shows it.
    void asociarDocumento()
    {
        const int codigo = crearExpediente(kAno, 123, {10});
        prueba::Respuestas r;
        AbrirExpediente(codigo);
        const QString carpeta = CarpetaExpediente(kAno, 123);
        QCOMPARE(ventana()->carpetaActual(), carpeta);
        QVERIFY(QFileInfo(carpeta).isDir()); // made when the case file was shown
        QCOMPARE(ventana()->panelDocumentos()->carpeta(), carpeta);
        const QString origen = bd->carpeta() + "/escrito.txt";
        auto escribir = [&](const char* contenido) {
            QFile f(origen);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contenido);
        };
        escribir("primera");
        QVERIFY(ventana()->asociarFichero(origen));
        escribir("segunda");
        r << mrSi;
        QVERIFY(ventana()->asociarFichero(origen));
        QCOMPARE(r.textos(), QStringList{"Ya existe el documento escrito.txt en la carpeta.\r\n¿Desea reemplazarlo?"});
        QFile copia(carpeta + "/escrito.txt");
        QVERIFY(copia.open(QIODevice::ReadOnly));
        QCOMPARE(copia.readAll(), QByteArray("segunda"));
        pulsarBoton("btnRefrescar");
        QTRY_COMPARE(ventana()->panelDocumentos()->nombresMostrados(), QStringList{"escrito.txt"});
    }
};

PLEITORA_QTEST_MAIN(TstExpedientes)
#include "tst_expedientes.moc"
