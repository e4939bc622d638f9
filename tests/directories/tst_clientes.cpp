// The own and prospective client windows offscreen over a real database: the save rules (checks,
// duplicate warnings, ledger accounts also with two workstations saving at once, typed codes,
// web access), the columns a save never writes, the delete checks in their order, "Traspasar",
// the invoices tab with its colours and commands, the case files, the case file opening the
// client, the documents folder, and the three prints read back from their PDF. What other
// workstations see is read through a second attachment.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "app/servicios.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/report/frmimprimir.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/servicios/serviciospartes.h"
#include "core/state/globales.h"
#include "core/ui/documentos.h"
#include "core/ui/ventanas.h"
#include "core/util/apuntes.h"
#include "core/util/carpetas.h"
#include "core/util/utilidades.h"
#include "directories/clientes.h"
#include "directories/frmclientes.h"
#include "directories/tbuscar.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kRechazo = QStringLiteral("Imposible eliminar el registro porque está incluido en otras tablas");
const QString kIbanMal = QStringLiteral("El número de cuenta IBAN no es correcto");
const QString kMismoNombre =
    QStringLiteral("Ya existe un clientes con el mismo nombre, es probable \r\nque esté duplicando la ficha del cliente");
const QString kMismoNif = QStringLiteral("Ya existe un clientes con el mismo nif, es probable \r\nque esté duplicando la ficha del cliente");
const QString kConExpediente = QStringLiteral("No se puede eliminar este cliente, está incluido en un \r\nexpediente");
const QString kConIguala = QStringLiteral("No se puede eliminar este cliente, está incluido en una iguala");
const QString kConFacturas = QStringLiteral("No se puede eliminar este cliente, porque tiene facturas \r\ngeneradas");

QString L(const char* t) { return QString::fromUtf8(t); }

template <class T = QWidget>
T* hijo(QWidget* f, const char* nombre)
{
    T* w = f ? f->findChild<T*>(L(nombre)) : nullptr;
    if (!w) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(L(nombre)));
    return w;
}

template <class V>
void pulsar(V* f, const char* nombre)
{
    QAction* a = f->boton(L(nombre));
    QVERIFY2(a && a->isEnabled(), nombre);
    a->trigger();
}

// Types into a box as the user does, and leaves it.
void teclear(QWidget* f, const char* nombre, const QString& texto)
{
    auto* e = hijo<QLineEdit>(f, nombre);
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    else QTest::keyClicks(e, texto);
    emit e->editingFinished();
}

void insertarCliente(int codigo, const QString& nombre, const char* potencial = "N", const QVariantMap& mas = {})
{
    QStringList columnas{"CODIGO", "APEYNOM", "CLIENTE_POTENCIAL"};
    QVariantMap p{{"CODIGO", codigo}, {"APEYNOM", nombre}, {"CLIENTE_POTENCIAL", L(potencial)}};
    for (auto i = mas.cbegin(); i != mas.cend(); ++i) {
        columnas << i.key();
        p.insert(i.key(), i.value());
    }
    QStringList valores;
    for (const QString& c : columnas) valores << ':' + c;
    dm->ejecutar(QStringLiteral("INSERT INTO CLIENTES (%1) VALUES (%2)").arg(columnas.join(", "), valores.join(", ")), p);
}

int crearExpediente(int numero, const char* cerrado, const char* tipo, const char* contrario = nullptr)
{
    const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS, TIPO_EXPEDIENTE, FECHAALTA, REFPROPIA, "
                 "NOMBRECONTRARIO) VALUES (:C, :N, 2024, :S, 'N', :T, :F, :R, :O)",
                 {{"C", codigo},
                  {"N", numero},
                  {"S", L(cerrado)},
                  {"T", L(tipo)},
                  {"F", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                  {"R", QStringLiteral("REF-%1").arg(numero)},
                  {"O", contrario ? QVariant(L(contrario)) : QVariant()}});
    return codigo;
}

void insertarFactura(int codigo, int cliente, const QVariant& expediente, double total, double pagado, const char* devuelto)
{
    dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODCLIENTE, CODEXPEDIENTE, ULTFACTURA, CODSERIE, FECHAEMISION, ANOEMISION, "
                 "EUROTOTAL, AEUROIMPORTE, DEVUELTO) VALUES (:C, :K, :E, :U, 1, :F, 2024, :T, :P, :D)",
                 {{"C", codigo},
                  {"K", cliente},
                  {"E", expediente},
                  {"U", QStringLiteral("%1").arg(codigo, 10, 10, QLatin1Char('0'))},
                  {"F", QDateTime(QDate(2024, 4, 2), QTime(0, 0))},
                  {"T", total},
                  {"P", pagado},
                  {"D", L(devuelto)}});
}

QString programa(const QString& nombre, const QStringList& args)
{
    QProcess p;
    p.start(nombre, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints through a print-menu entry and returns the text of the PDF the preview writes.
QString imprimirATexto(QAction* accion, const QString& pdf)
{
    bool visto = false;
    bool escrito = false;
    prueba::alAparecer<TfrmImprimir>(
        [&](TfrmImprimir* p) {
            escrito = p->exportarPdf(pdf);
            p->close();
        },
        &visto);
    accion->trigger();
    if (!visto || !escrito) return QStringLiteral("(sin informe)");
    return programa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

class TstClientes : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    std::unique_ptr<QTemporaryDir> m_raiz;
    QString m_pais;
    QString m_compartida;

    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }
    QVariantMap filaOtra(int codigo)
    {
        return bd->segundaConexion()->primeraFila("select * from clientes where codigo = :c", {{"c", codigo}});
    }

    TfrmClientesPropios* propios() { return VentanaAbierta<TfrmClientesPropios>("frmClientesPropios"); }
    TfrmClientesPotenciales* potenciales() { return VentanaAbierta<TfrmClientesPotenciales>("frmClientesPotenciales"); }

    // The own-client window on a new row with a name and a NIF typed.
    TfrmClientesPropios* nuevoPropio(const QString& nombre, const QString& nif)
    {
        MostrarClientesPropios();
        TfrmClientesPropios* f = propios();
        if (!f) return nullptr;
        f->boton("binsert")->trigger();
        teclear(f, "edNombre", nombre);
        teclear(f, "edNif", nif);
        return f;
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
        m_pais = region.Pais;
        region.Pais = QStringLiteral("España");
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) {
            if (auto* f = qobject_cast<TfrmPartes*>(VentanaDeMarco(sw)))
                if (f->qryDatos->editando()) f->qryDatos->cancelar();
            delete sw;
        }
        serviciosExpediente() = ServiciosExpediente{};
        serviciosPartes() = ServiciosPartes{};
        serviciosFacturas() = ServiciosFacturas{};
        plataforma::setAbridor(nullptr);
        region.Pais = m_pais;
        RutaCompartida = m_compartida;
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    // ------------------------------------------------------------ saving

    // The save in its order: the checks refuse (nothing stored, the row still being typed, the
    // focus on the box to mend); otherwise the question, the duplicate warnings (information:
    // the save goes on; prospective clients count too), the next free 430 and 561 accounts
    // after those of the chart and of the clients, today's date, no birth date, the web access
    // from the NIF in lower case, and the client's folder.
    void guardarPropio_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("nif");
        QTest::addColumn<QStringList>("banco"); // IBAN, bank, branch, DC, account
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QString>("foco"); // box with the focus after a refusal; "" when saved
        QTest::newRow("sin nombre") << "  " << "33333333P" << QStringList{} << QStringList{"Debe indicar el nombre del cliente"}
                                    << "edNombre";
        QTest::newRow("sin nif") << "PEDRO SANZ" << "" << QStringList{} << QStringList{"Debe indicar el Nif del cliente"} << "edNif";
        QTest::newRow("IBAN que no cuadra") << "PEDRO SANZ" << "33333333P"
                                            << QStringList{"ES00", "2100", "0418", "45", "0200051332"} << QStringList{kIbanMal}
                                            << "edIban";
        QTest::newRow("nombre de un potencial") << "LUIS POTENCIAL" << "44444444A" << QStringList{} << QStringList{kGrabar, kMismoNombre}
                                                << "";
        // The NIF is compared only when no name matched.
        QTest::newRow("nombre y nif repetidos") << "ANA RUIZ" << "11111111H" << QStringList{} << QStringList{kGrabar, kMismoNombre} << "";
        QTest::newRow("nif de otro cliente") << "MARÍA NUEVA" << "11111111H" << QStringList{} << QStringList{kGrabar, kMismoNif} << "";
        QTest::newRow("con cuenta") << "PEDRO SANZ" << "33333333P" << QStringList{"ES91", "2100", "418", "45", "200051332"}
                                    << QStringList{kGrabar} << "";
    }
    void guardarPropio()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, nif);
        QFETCH(QStringList, banco);
        QFETCH(QStringList, mensajes);
        QFETCH(QString, foco);
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES ('430-0000041', 'CLIENTE DEL PLAN')");
        insertarCliente(900, "ANA RUIZ", "N",
                        {{"NIF", "11111111H"}, {"CUENTACONTABLE", "430-0000057"}, {"CUENTACONTABLE2", "561-0000003"}});
        insertarCliente(901, "LUIS POTENCIAL", "S", {{"NIF", "22222222J"}});

        prueba::Respuestas r;
        for (const QString& m : mensajes) r << (m == kGrabar ? mrSi : mrOk);
        TfrmClientesPropios* f = nuevoPropio(nombre, nif);
        QVERIFY(f);
        const char* cajas[] = {"edIban", "edBanco", "edSucursal", "edDC", "edCuenta"};
        for (int i = 0; i < banco.size(); ++i) teclear(f, cajas[i], banco[i]);
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), mensajes);
        if (!foco.isEmpty()) {
            QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Insertando);
            QCOMPARE(f->focusWidget(), hijo<QWidget>(f, qPrintable(foco)));
            QCOMPARE(enOtra("select count(*) from clientes").toInt(), 2);
            return;
        }
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Navegando);
        const int codigo = f->qryDatos->valor("CODIGO").toInt();
        const QVariantMap fila = filaOtra(codigo);
        QCOMPARE(fila.value("APEYNOM").toString(), nombre);
        QCOMPARE(fila.value("CLIENTE_POTENCIAL").toString(), QString("N"));
        QCOMPARE(fila.value("CUENTACONTABLE").toString(), QString("430-0000058"));
        QCOMPARE(fila.value("CUENTACONTABLE2").toString(), QString("561-0000004"));
        QCOMPARE(fila.value("FECHAALTA"), QVariant(QDateTime(QDate::currentDate(), QTime(0, 0))));
        QVERIFY(fila.value("FECHA_NACIMIENTO").isNull());
        QCOMPARE(fila.value("WEBUSUARIO").toString(), nif.toLower());
        QCOMPARE(fila.value("WEBPASS").toString(), ClaveWebDesdeNif(nif).left(6).toLower());
        QVERIFY(QFileInfo(CarpetaCliente(codigo)).isDir());
        QCOMPARE(f->panelDocumentos()->carpeta(), QDir::cleanPath(CarpetaCliente(codigo)));
    }

    // An edited client keeps its accounts and its web user; web boxes keep what is typed in
    // lower case; a save writes neither the label mark nor the direct-debit mandate another
    // workstation wrote meanwhile.
    void editarPropio()
    {
        insertarCliente(900, "ANA RUIZ", "N",
                        {{"NIF", "11111111H"}, {"CUENTACONTABLE", "430-0000057"}, {"CUENTACONTABLE2", "561-0000003"},
                         {"WEBUSUARIO", "ana"}, {"WEBPASS", "clave1"}});
        prueba::Respuestas r({mrSi});
        MostrarClientesPropios();
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        auto otra = bd->segundaConexion();
        otra->ejecutar("UPDATE CLIENTES SET MARCA = 'S', REFDOMICI = 'M0000000001', DCREFDOMI = '7', FECHA_MANDATO = :F "
                       "WHERE CODIGO = 900",
                       {{"F", QDateTime(QDate(2024, 5, 6), QTime(0, 0))}});
        teclear(f, "edNif", QStringLiteral("99999999R"));
        teclear(f, "edContrasena", QStringLiteral("NuEvA"));
        QCOMPARE(f->edContrasena()->text(), QString("nueva"));
        QCOMPARE(f->edUsuario()->text(), QString("ana"));
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), QStringList{kGrabar}); // no duplicate warning for a stored client
        const QVariantMap fila = filaOtra(900);
        QCOMPARE(fila.value("NIF").toString(), QString("99999999R"));
        QCOMPARE(fila.value("WEBUSUARIO").toString(), QString("ana"));
        QCOMPARE(fila.value("WEBPASS").toString(), QString("nueva"));
        QCOMPARE(fila.value("CUENTACONTABLE").toString(), QString("430-0000057"));
        QCOMPARE(fila.value("CUENTACONTABLE2").toString(), QString("561-0000003"));
        QCOMPARE(fila.value("MARCA").toString(), QString("S"));
        QCOMPARE(fila.value("REFDOMICI").toString(), QString("M0000000001"));
        QCOMPARE(fila.value("DCREFDOMI").toString(), QString("7"));
        QCOMPARE(fila.value("FECHA_MANDATO"), QVariant(QDateTime(QDate(2024, 5, 6), QTime(0, 0))));
    }

    // Another workstation holds the client's row: the save is refused with the database's
    // error, the row stays in edit with what was typed and nothing of it pending, so that
    // "&Cancelar" gives back the stored client and closing the window writes nothing.
    void guardadoRechazado()
    {
        insertarCliente(900, "ANA RUIZ", "N", {{"NIF", "11111111H"}});
        prueba::Respuestas r({mrSi, mrOk});
        MostrarClientesPropios();
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        auto otra = bd->segundaConexion();
        dm->setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        otra->ejecutar("UPDATE CLIENTES SET TEL = '910000000' WHERE CODIGO = 900");
        teclear(f, "edNombre", QStringLiteral("ANA RUIZ GÓMEZ"));
        pulsar(f, "bpost");
        QCOMPARE(r.textos().size(), 2);
        QCOMPARE(r.textos().first(), kGrabar);
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QVERIFY(f->qryDatos->editando());
        QVERIFY(!f->qryDatos->hayCambiosPendientes());
        QCOMPARE(f->qryDatos->valor("APEYNOM").toString(), QString("ANA RUIZ GÓMEZ"));
        QCOMPARE(f->qryDatos->valor("NIF").toString(), QString("11111111H"));
        unidad->confirmar();

        r << mrSi;
        pulsar(f, "bcancel");
        QVERIFY(!f->qryDatos->editando());
        QCOMPARE(f->qryDatos->valor("APEYNOM").toString(), QString("ANA RUIZ"));
        m_area->subWindowList().first()->close();
        QTRY_VERIFY(!propios());
        QCOMPARE(enOtra("select apeynom || '|' || tel from clientes where codigo = 900").toString(), QString("ANA RUIZ|910000000"));
    }

    // Another workstation is saving a new client at the same moment (its accounts taken, its
    // row not committed yet): the two clients get four different accounts.
    void dosPuestosCuentasDistintas()
    {
        prueba::Respuestas r({mrSi});
        TfrmClientesPropios* f = nuevoPropio(QStringLiteral("CLIENTE DE AQUÍ"), QStringLiteral("11111111H"));
        QVERIFY(f);
        auto otra = bd->segundaConexion();
        dm->setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        const QString c1 = SiguienteSubcuenta("430", *otra);
        const QString c2 = SiguienteSubcuenta("561", *otra);
        otra->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL, CUENTACONTABLE, CUENTACONTABLE2) "
                       "VALUES (5000, 'CLIENTE DEL OTRO PUESTO', 'N', :A, :B)",
                       {{"A", c1}, {"B", c2}});
        pulsar(f, "bpost");
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Navegando);
        unidad->confirmar();
        const QVariantMap mia = filaOtra(f->qryDatos->valor("CODIGO").toInt());
        const QStringList cuentas{c1, c2, mia.value("CUENTACONTABLE").toString(), mia.value("CUENTACONTABLE2").toString()};
        QCOMPARE(QSet<QString>(cuentas.begin(), cuentas.end()).size(), 4);
        QVERIFY(cuentas[2].startsWith("430-") && cuentas[3].startsWith("561-"));
    }

    // The code box takes a code only while the row is new; a code another client has is
    // replaced by a free one (never a key violation), a free one is kept, and the folder is
    // named by the whole code.
    void codigoTecleado_data()
    {
        QTest::addColumn<int>("tecleado");
        QTest::addColumn<bool>("conservado");
        QTest::newRow("de otro cliente") << 900 << false;
        QTest::newRow("libre de seis cifras") << 123456 << true;
    }
    void codigoTecleado()
    {
        QFETCH(int, tecleado);
        QFETCH(bool, conservado);
        insertarCliente(900, "ANA RUIZ");
        prueba::Respuestas r({mrSi});
        MostrarClientesPropios();
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        QVERIFY(hijo<QLineEdit>(f, "edCodigo")->isReadOnly());
        TfrmClientesPropios* g = nuevoPropio(QStringLiteral("PEDRO SANZ"), QStringLiteral("33333333P"));
        QCOMPARE(g, f);
        QVERIFY(!hijo<QLineEdit>(f, "edCodigo")->isReadOnly());
        teclear(f, "edCodigo", QString::number(tecleado));
        pulsar(f, "bpost");
        QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Navegando);
        const int codigo = f->qryDatos->valor("CODIGO").toInt();
        QCOMPARE(codigo == tecleado, conservado);
        QCOMPARE(filaOtra(codigo).value("APEYNOM").toString(), QString("PEDRO SANZ"));
        QCOMPARE(filaOtra(900).value("APEYNOM").toString(), QString("ANA RUIZ"));
        QVERIFY(QFileInfo(CarpetaCliente(codigo)).isDir());
        if (conservado) QVERIFY(QFileInfo(m_raiz->path() + "/ARCHIVOS/CLIENTES/123456").isDir());
        QVERIFY(hijo<QLineEdit>(f, "edCodigo")->isReadOnly());
    }

    // Prospective clients need only a name (no NIF, no duplicate warning) and get their ledger
    // accounts too; their window never reads the web access.
    void guardarPotencial()
    {
        insertarCliente(900, "ANA RUIZ", "N", {{"CUENTACONTABLE", "430-0000007"}});
        prueba::Respuestas r({mrOk});
        MostrarClientesPotenciales();
        TfrmClientesPotenciales* f = potenciales();
        QVERIFY(f);
        QVERIFY(!f->qryDatos->tieneCampo("WEBUSUARIO"));
        pulsar(f, "binsert");
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), QStringList{"Debe indicar el Nombre"});
        teclear(f, "edNombre", QStringLiteral("ANA RUIZ"));
        r << mrSi;
        pulsar(f, "bpost");
        QCOMPARE(r.textos(), (QStringList{"Debe indicar el Nombre", kGrabar}));
        const QVariantMap fila = filaOtra(f->qryDatos->valor("CODIGO").toInt());
        QCOMPARE(fila.value("CLIENTE_POTENCIAL").toString(), QString("S"));
        QCOMPARE(fila.value("CUENTACONTABLE").toString(), QString("430-0000008"));
        QCOMPARE(fila.value("CUENTACONTABLE2").toString(), QString("561-0000001"));
    }

    // ------------------------------------------------------------ deleting

    // The checks in their order, each with its message (the row stays listed); what they do not
    // count (a pro-forma, a power) the database refuses; a free client is deleted for good.
    void borrar_data()
    {
        QTest::addColumn<bool>("propio");
        QTest::addColumn<QStringList>("enlaces");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<bool>("borrado");
        QTest::newRow("expediente, iguala y factura") << true << QStringList{"expediente", "iguala", "factura"}
                                                      << QStringList{kConExpediente} << false;
        QTest::newRow("iguala y factura") << true << QStringList{"iguala", "factura"} << QStringList{kConIguala} << false;
        QTest::newRow("factura") << true << QStringList{"factura"} << QStringList{kConFacturas} << false;
        QTest::newRow("proforma") << true << QStringList{"proforma"} << QStringList{kBorrar, kRechazo} << false;
        QTest::newRow("poder") << true << QStringList{"poder"} << QStringList{kBorrar, kRechazo} << false;
        QTest::newRow("libre") << true << QStringList{} << QStringList{kBorrar} << true;
        QTest::newRow("potencial con factura") << false << QStringList{"factura"} << QStringList{kConFacturas} << false;
        QTest::newRow("potencial libre") << false << QStringList{} << QStringList{kBorrar} << true;
    }
    void borrar()
    {
        QFETCH(bool, propio);
        QFETCH(QStringList, enlaces);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, borrado);
        insertarCliente(900, "ANA RUIZ", propio ? "N" : "S");
        insertarCliente(901, "BEATRIZ SOTO", propio ? "N" : "S");
        if (enlaces.contains("expediente")) {
            const int e = crearExpediente(1, "N", "JUDICIAL");
            dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, 900)", {{"E", e}});
        }
        if (enlaces.contains("iguala"))
            dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE, CODSERIE) VALUES (1, 1, 2024, 900, 1)");
        if (enlaces.contains("factura")) insertarFactura(1, 900, QVariant(), 100, 0, "N");
        if (enlaces.contains("proforma"))
            dm->ejecutar("INSERT INTO PRE_VOLUNTA (CODRECAUDACION, CODCLIENTE, CODSERIE, EUROTOTAL) VALUES (2, 900, 1, 50)");
        if (enlaces.contains("poder")) {
            dm->ejecutar("INSERT INTO PODERES (NUMERO, PROTOCOLO) VALUES (3, '123')");
            dm->ejecutar("INSERT INTO PODERES_CLIENTES (NUMEROPODER, CODCLIENTE) VALUES (3, 900)");
        }
        prueba::Respuestas r;
        for (const QString& m : mensajes) r << (m == kBorrar ? mrSi : mrOk);
        TfrmPartes* f = nullptr;
        if (propio) MostrarClientesPropios();
        else MostrarClientesPotenciales();
        f = propio ? static_cast<TfrmPartes*>(propios()) : potenciales();
        QVERIFY(f);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 900);
        pulsar(f, "bDelete");
        QCOMPARE(r.textos(), mensajes);
        if (mensajes.contains(kBorrar)) // the question: a warning for own clients, as TfrmHijoClientes asks it
            QCOMPARE(r.mostrados().first().tipo, int(propio ? mtAtencion : mtConfirmacion));
        QCOMPARE(enOtra("select count(*) from clientes where codigo = 900").toInt(), borrado ? 0 : 1);
        if (!borrado) {
            QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 900);
            QVERIFY(!f->qryDatos->hayCambiosPendientes());
        } else {
            QVERIFY(!f->qryDatos->localizar("CODIGO", 900));
        }
    }

    // ------------------------------------------------------------ Traspasar

    // The prospective client becomes an own client with the same code, accounts and notes: gone
    // from the prospective list, there in the own clients' list (also in an open window); "No"
    // changes nothing; the command is off while a row is being typed.
    void traspasar()
    {
        const QString notas = QStringLiteral("{\\rtf1\\ansi Vino por un despido\\par}");
        insertarCliente(900, "ANA RUIZ", "S",
                        {{"CUENTACONTABLE", "430-0000012"}, {"CUENTACONTABLE2", "561-0000012"}, {"OBSERVACIONES", notas}});
        insertarCliente(901, "BEATRIZ SOTO", "S");
        insertarCliente(902, "CARLOS PROPIO", "N");
        prueba::Respuestas r({mrNo});
        MostrarClientesPropios();
        MostrarClientesPotenciales();
        TfrmClientesPotenciales* f = potenciales();
        QVERIFY(f);
        QAction* traspasar = f->boton("btnImprimir");
        QCOMPARE(traspasar->text(), QString("Traspasar"));
        QCOMPARE(traspasar->toolTip(), QString("Traspasar a cliente definitivo"));
        QVERIFY(traspasar->isVisible());
        pulsar(f, "binsert");
        QVERIFY(!traspasar->isEnabled());
        QCOMPARE(traspasar->isEnabled(), f->boton("btnSalir")->isEnabled());
        f->qryDatos->cancelar();
        QVERIFY(f->qryDatos->localizar("CODIGO", 900));

        traspasar->trigger();
        QCOMPARE(r.textos(), QStringList{"¿Desea traspasar este cliente a definitivo?"});
        QCOMPARE(enOtra("select cliente_potencial from clientes where codigo = 900").toString(), QString("S"));

        r.olvidar();
        r << mrSi << mrOk;
        traspasar->trigger();
        QCOMPARE(r.textos(), (QStringList{"¿Desea traspasar este cliente a definitivo?", "El cliente ha sido traspasado correctamente"}));
        QCOMPARE(r.ultimo().tipo, int(mtInformacion));
        const QVariantMap fila = filaOtra(900);
        QCOMPARE(fila.value("CLIENTE_POTENCIAL").toString(), QString("N"));
        QCOMPARE(fila.value("CUENTACONTABLE").toString(), QString("430-0000012"));
        QCOMPARE(fila.value("CUENTACONTABLE2").toString(), QString("561-0000012"));
        QCOMPARE(fila.value("OBSERVACIONES").toString(), notas);
        QCOMPARE(fila.value("APEYNOM").toString(), QString("ANA RUIZ"));
        QVERIFY(!f->qryDatos->localizar("CODIGO", 900));
        QVERIFY(f->qryDatos->localizar("CODIGO", 901));
        QVERIFY(propios()->qryDatos->localizar("CODIGO", 900));
        QVERIFY(propios()->qryDatos->localizar("CODIGO", 902));
    }

    // ------------------------------------------------------------ opened by code

    // A client far down the name order opened by its code: the window stands on it at once (its
    // name, its case files) with the clients around it by name, without reading the list down to
    // it; "Anterior" and "Siguiente" go to its neighbours by name, and going up past the first
    // client held reads the ones before it in their place.
    void abrirPorCodigoEnUnaListaLarga()
    {
        // 400 clients whose codes run against the name order.
        fb::ejecutarDirecto(dm->datos, dm->transacion,
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
                            "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (:I, 'CLIENTE ' || LPAD(CAST(1000 - :I AS INTEGER), 4, '0'), "
                            "IIF(MOD(:I, 50) = 0, 'S', 'N')); I = I + 1; END END");
        const int e = crearExpediente(77, "N", "JUDICIAL");
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, 101)", {{"E", e}});
        // Own clients by name: codes 399, 398... (the prospective ones, every 50th, left out).
        QList<int> orden;
        for (int i = 400; i >= 1; --i)
            if (i % 50 != 0) orden << i;
        const int posicion = static_cast<int>(orden.indexOf(101));
        prueba::Respuestas r;
        AbrirClientePropio(101);
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        Consulta* q = f->qryDatos;
        QCOMPARE(q->valor("CODIGO").toInt(), 101);
        QCOMPARE(hijo<QLineEdit>(f, "edNombre")->text(), QString("CLIENTE 0899"));
        Consulta* expedientes = f->consultasExpedientes().value(0);
        QVERIFY(expedientes);
        QCOMPARE(expedientes->valor("CODEXPEDIENTE").toInt(), e);
        // The clients around it, in the list's order; not the list down to it.
        QVERIFY(q->hayFilasAntes());
        QVERIFY(q->filasLeidas() < posicion);
        int desde = posicion - q->filaActual();
        QVERIFY(desde > 0);
        for (int i = 0; i < q->filasLeidas(); ++i) QCOMPARE(q->valorEn(i, "CODIGO").toInt(), orden.at(desde + i));
        QTRY_COMPARE(f->grListado()->currentIndex().row(), q->filaActual());

        pulsar(f, "bsiguiente");
        QCOMPARE(q->valor("CODIGO").toInt(), orden.at(posicion + 1));
        pulsar(f, "banterior");
        pulsar(f, "banterior");
        QCOMPARE(q->valor("CODIGO").toInt(), orden.at(posicion - 1));
        QCOMPARE(hijo<QLineEdit>(f, "edNombre")->text(), QStringLiteral("CLIENTE %1").arg(1000 - orden.at(posicion - 1), 4, 10, QLatin1Char('0')));

        // "Anterior" up to the first client held, and once more: the clients before it come.
        while (q->filaActual() > 0) pulsar(f, "banterior");
        QCOMPARE(q->valor("CODIGO").toInt(), orden.at(desde));
        pulsar(f, "banterior");
        QCOMPARE(q->valor("CODIGO").toInt(), orden.at(desde - 1));
        desde = orden.indexOf(q->valor("CODIGO").toInt()) - q->filaActual();
        QVERIFY(desde >= 0);
        for (int i = 0; i < q->filasLeidas(); ++i) QCOMPARE(q->valorEn(i, "CODIGO").toInt(), orden.at(desde + i));
        QTRY_COMPARE(f->grListado()->currentIndex().row(), q->filaActual());

        // A prospective client is no own client: the window stays on the first of the list.
        AbrirClientePropio(50);
        QCOMPARE(propios()->qryDatos->valor("CODIGO").toInt(), orden.first());
    }

    // ------------------------------------------------------------ invoices and case files

    // The tab lists the client's invoices with their case file; a returned invoice collected again
    // in full is black like any paid one, an unpaid or partly paid one red; other windows refresh
    // the list by name.
    void facturas()
    {
        insertarCliente(900, "ANA RUIZ");
        insertarCliente(901, "OTRO");
        const int e = crearExpediente(7, "N", "JUDICIAL");
        insertarFactura(1, 900, e, 121, 121, "S");
        insertarFactura(2, 900, QVariant(), 121, 100, "N");
        insertarFactura(3, 900, QVariant(), 50, 0, "N");
        insertarFactura(4, 900, QVariant(), 80, 80, "N");
        insertarFactura(5, 901, QVariant(), 10, 0, "N");
        prueba::Respuestas r;
        AbrirClientePropio(900);
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        QTabWidget* pestanas = hijo<QTabWidget>(f, "PageControl2");
        QStringList titulos;
        for (int i = 0; i < pestanas->count(); ++i) titulos << pestanas->tabText(i);
        QCOMPARE(titulos, (QStringList{"Expedientes", "Expedientes Cerrados", "Extrajudiciales", "Extrajudiciales Cerrados",
                                       "Facturas Cliente", "Notas", "Documentación adjunta"}));
        f->qryFacturas->leerTodo();
        QCOMPARE(f->qryFacturas->filasLeidas(), 4);
        QCOMPARE(f->qryFacturas->valorEn(0, "EXPEDIENTE").toString(), QString("7/2024"));
        const QColor esperados[] = {QColor(), Qt::red, Qt::red, QColor()};
        ModeloConsulta* m = f->grFacturas()->modelo();
        for (int fila = 0; fila < 4; ++fila)
            QCOMPARE(m->data(m->index(fila, 0), Qt::ForegroundRole).value<QColor>(), esperados[fila]);

        auto otra = bd->segundaConexion();
        otra->ejecutar("UPDATE VOLUNTA SET AEUROIMPORTE = 50 WHERE CODRECAUDACION = 3");
        auto* lista = VentanaAbierta(QStringLiteral("frmClientesPropios"))->findChild<Consulta*>(QStringLiteral("qryFacturas"));
        QVERIFY(lista);
        QVERIFY(RefrescarQuery(lista));
        lista->leerTodo();
        QCOMPARE(m->data(m->index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor());
    }

    // Collect, undo and print call the billing services for the current invoice as this window;
    // each is off while its service is missing or there is no invoice.
    void comandosDeFacturas()
    {
        insertarCliente(900, "ANA RUIZ");
        insertarCliente(901, "SIN FACTURAS");
        insertarFactura(11, 900, QVariant(), 100, 0, "N");
        prueba::Respuestas r;
        AbrirClientePropio(900);
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        f->actualizarComandosFacturas();
        QVERIFY(!f->acCobrar()->isEnabled());
        QVERIFY(!f->acAnularCobro()->isEnabled());
        QVERIFY(!f->btnImprimeFactura()->isEnabled());

        QStringList llamadas;
        ServiciosFacturas& s = serviciosFacturas();
        s.Cobrar = [&](const QString& v, int c) {
            llamadas << QStringLiteral("cobrar %1 %2").arg(v).arg(c);
            return true;
        };
        s.AnularCobro = [&](const QString& v, int c) {
            llamadas << QStringLiteral("anular %1 %2").arg(v).arg(c);
            return false;
        };
        s.ImprimeFactura = [&](int c, bool proforma) { llamadas << QStringLiteral("imprimir %1 %2").arg(c).arg(proforma); };
        emit f->btnCobro()->menu()->aboutToShow();
        QVERIFY(f->acCobrar()->isEnabled());
        QVERIFY(f->acAnularCobro()->isEnabled());
        QVERIFY(f->btnImprimeFactura()->isEnabled());
        QCOMPARE(f->btnCobro()->toolTip(), QString("Dar como cobrada la factura seleccionada"));
        QCOMPARE(f->btnImprimeFactura()->toolTip(), QString("Imprime la factura seleccionada"));
        f->acCobrar()->trigger();
        f->acAnularCobro()->trigger();
        f->btnImprimeFactura()->click();
        QCOMPARE(llamadas, (QStringList{"cobrar frmClientesPropios 11", "anular frmClientesPropios 11", "imprimir 11 0"}));

        QVERIFY(f->qryDatos->localizar("CODIGO", 901));
        QVERIFY(!f->acCobrar()->isEnabled());
        QVERIFY(!f->btnImprimeFactura()->isEnabled());
    }

    // The four tabs of case files (the judicial ones with the opposing party), a double click
    // opening the case file; the case file's client grid opens this window on the client once
    // the program has registered it, other kinds going on to what was there before.
    void expedientes()
    {
        insertarCliente(900, "ANA RUIZ");
        insertarCliente(901, "BEATRIZ SOTO");
        const int abierto = crearExpediente(1, "N", "JUDICIAL", "CONTRARIO SA");
        const int cerradoExtra = crearExpediente(2, "S", "EXTRAJUDICIAL");
        for (int e : {abierto, cerradoExtra})
            dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, 900)", {{"E", e}});
        prueba::Respuestas r;
        QList<int> abiertos;
        serviciosPartes().AbrirExpediente = [&](int c) { abiertos << c; };
        QList<int> anteriores;
        serviciosExpediente().AbrirParte = [&](TipoBusqueda t, int c) {
            if (t == TipoBusqueda::Juzgado) anteriores << c;
        };
        registrarVentanasClientes();
        serviciosExpediente().AbrirParte(TipoBusqueda::Juzgado, 4);
        QCOMPARE(anteriores, QList<int>{4});
        QVERIFY(!propios());
        serviciosExpediente().AbrirParte(TipoBusqueda::ClientePropio, 900);
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 900);
        QCOMPARE(hijo<QLabel>(f, "lblTitulo")->text(), QString(" CLIENTE PROPIO: ANA RUIZ"));

        const QList<RejillaDatos*>& rejillas = f->rejillasExpedientes();
        QCOMPARE(rejillas.size(), 4);
        QCOMPARE(f->consultasExpedientes()[0]->valor("EXPEDIENTE").toString(), QString("1/2024"));
        QCOMPARE(f->consultasExpedientes()[0]->valor("NOMBRECONTRARIO").toString(), QString("CONTRARIO SA"));
        QCOMPARE(rejillas[0]->modelo()->headerData(2, Qt::Horizontal).toString(), QString("Contrario"));
        QCOMPARE(rejillas[2]->modelo()->headerData(2, Qt::Horizontal).toString(), QString("Referencia Propia"));
        QVERIFY(f->consultasExpedientes()[1]->vacia());
        QCOMPARE(f->consultasExpedientes()[3]->valor("EXPEDIENTE").toString(), QString("2/2024"));
        emit rejillas[3]->dobleClic(0);
        QCOMPARE(abiertos, QList<int>{cerradoExtra});

        // Another client: the grids follow.
        QVERIFY(f->qryDatos->localizar("CODIGO", 901));
        QVERIFY(f->consultasExpedientes()[0]->vacia());
    }

    // The program's own registration gives the case file's client grid this window.
    void registroDelPrograma()
    {
        insertarCliente(77, "CLIENTE DEL EXPEDIENTE");
        prueba::Respuestas r;
        RegistrarServicios();
        serviciosExpediente().AbrirParte(TipoBusqueda::ClientePropio, 77);
        QVERIFY(propios());
        QCOMPARE(propios()->qryDatos->valor("CODIGO").toInt(), 77);
    }

    // ------------------------------------------------------------ documents folder

    // Browsing never creates a folder (not even for an empty list); the documents commands and a
    // save do; an unwritable documents root is told once, not on every save or row change; a
    // document name with a path in it stays inside the client's folder.
    void carpeta()
    {
        prueba::Respuestas r;
        MostrarClientesPropios();
        QVERIFY(!QFileInfo::exists(m_raiz->path() + "/ARCHIVOS"));
        delete m_area->subWindowList().first();
        QTRY_VERIFY(!propios());

        insertarCliente(900, "ANA RUIZ");
        insertarCliente(901, "BEATRIZ SOTO");
        MostrarClientesPropios();
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        QVERIFY(f->qryDatos->localizar("CODIGO", 901));
        QVERIFY(f->qryDatos->localizar("CODIGO", 900));
        QVERIFY(!QFileInfo::exists(m_raiz->path() + "/ARCHIVOS"));
        QCOMPARE(f->panelDocumentos()->carpeta(), QDir::cleanPath(CarpetaCliente(900)));
        QVERIFY(f->panelDocumentos()->btnAsociar()->isEnabled());

        QStringList abiertos;
        plataforma::setAbridor([&](const QString& ruta) {
            abiertos << ruta;
            return true;
        });
        const QString ruta = f->panelDocumentos()->crearDocumento(QStringLiteral("../../fuera/carta"));
        QVERIFY(!ruta.isEmpty());
        QCOMPARE(QFileInfo(ruta).absolutePath(), QFileInfo(CarpetaCliente(900)).absoluteFilePath());
        QVERIFY(QFileInfo::exists(ruta));
        QCOMPARE(abiertos, QStringList{ruta});

        // A new row has no folder until it is stored.
        pulsar(f, "binsert");
        QVERIFY(f->panelDocumentos()->carpeta().isEmpty());
        QVERIFY(!f->panelDocumentos()->btnAsociar()->isEnabled());
        f->qryDatos->cancelar();

        // The documents root cannot hold the clients' folders: told once.
        QDir(m_raiz->path() + "/ARCHIVOS").removeRecursively();
        QFile bloqueo(m_raiz->path() + "/ARCHIVOS");
        QVERIFY(bloqueo.open(QIODevice::WriteOnly));
        bloqueo.close();
        r << mrSi << mrOk << mrSi;
        for (const char* nombre : {"CARLOS UNO", "DANIEL DOS"}) {
            pulsar(f, "binsert");
            teclear(f, "edNombre", L(nombre));
            teclear(f, "edNif", L(nombre).left(6));
            pulsar(f, "bpost");
            QCOMPARE(f->qryDatos->estado(), Consulta::Estado::Navegando);
        }
        QCOMPARE(r.textos().count(kGrabar), 2);
        QCOMPARE(r.textos().size(), 3);
        QCOMPARE(r.mostrados().at(1).tipo, int(mtAtencion));
        QCOMPARE(enOtra("select count(*) from clientes where apeynom in ('CARLOS UNO', 'DANIEL DOS')").toInt(), 2);
        QVERIFY(f->qryDatos->localizar("CODIGO", 901));
    }

    // ------------------------------------------------------------ prints

    // The card (with the client's invoices), the cover and the list of own clients, read back
    // from their PDF; the Word templates of data source 56 for the current own client.
    void imprimir()
    {
        dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'BUFETE ÁLVAREZ'");
        insertarCliente(1, "ARIAS, JUAN", "N", {{"NIF", "11111111H"}, {"POB", "MADRID"}});
        insertarCliente(2, "BENÍTEZ, MARÍA", "N",
                        {{"NIF", "22222222J"},
                         {"POB", "LEÓN"},
                         {"CUENTACONTABLE", "430-0000002"},
                         {"OBSERVACIONES", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Reclama la pensi\\'f3n\\par}"}});
        insertarCliente(3, "CORTÉS, PEDRO", "S", {{"NIF", "33333333P"}});
        insertarFactura(21, 2, QVariant(), 363, 0, "N");
        prueba::Respuestas r;
        AbrirClientePropio(2);
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        QVERIFY(f->acImprimirFicha());
        QCOMPARE(f->acImprimirFicha()->text(), QString("Imprimir ficha del cliente"));
        QCOMPARE(f->accionImprimir("ImprimirCaratula")->text(), QString("Imprimir carátula"));
        QCOMPARE(f->acImprimirListado()->text(), QString("Imprimir listado de clientes"));
        QCOMPARE(f->acImprimirPlantillas()->text(), QString("Imprimir plantillas word"));
        QTemporaryDir dir;

        const QString ficha = imprimirATexto(f->acImprimirFicha(), dir.filePath("ficha.pdf"));
        QVERIFY2(ficha.contains("BENÍTEZ, MARÍA"), qPrintable(ficha));
        QVERIFY(ficha.contains("22222222J"));
        QVERIFY(ficha.contains("Reclama la pensión"));
        QVERIFY(ficha.contains("430-0000002"));
        QVERIFY(ficha.contains("0000000021"));
        QVERIFY(ficha.contains("363,00"));
        QVERIFY(ficha.contains("BUFETE ÁLVAREZ"));
        QVERIFY(!ficha.contains("ARIAS"));

        const QString caratula = imprimirATexto(f->accionImprimir("ImprimirCaratula"), dir.filePath("caratula.pdf"));
        QVERIFY2(caratula.contains("BENÍTEZ, MARÍA"), qPrintable(caratula));
        QVERIFY(caratula.contains("22222222J"));
        QVERIFY(!caratula.contains("ARIAS"));

        const QString listado = imprimirATexto(f->acImprimirListado(), dir.filePath("listado.pdf"));
        QVERIFY2(listado.contains("ARIAS, JUAN"), qPrintable(listado));
        QVERIFY(listado.contains("BENÍTEZ, MARÍA"));
        QVERIFY(!listado.contains("CORTÉS")); // prospective
        QVERIFY(listado.contains("Total: 2 clientes"));
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 2);

        int fuente = 0;
        QStringList fusiones;
        serviciosPartes().BuscaPlantilla = [&](QString& campo, int codFuente, bool& acepta) {
            fuente = codFuente;
            campo = QStringLiteral("CARTA1");
            acepta = true;
        };
        serviciosPartes().ejecutarInformePorNombre = [&](const QString& n, const QString& c, bool visible) {
            fusiones << n + "|" + c + "|" + (visible ? "visible" : "oculto");
        };
        emit f->findChild<QMenu*>("mnuImprimir")->aboutToShow();
        f->acImprimirPlantillas()->trigger();
        QCOMPARE(fuente, 56);
        QCOMPARE(fusiones, QStringList{"CARTA1|where c.cliente_potencial ='N' AND CODIGO = 2|oculto"});
    }

    // "Buscar" moves the list to the client picked among own clients; the list holds only own
    // clients, by name.
    void buscar()
    {
        insertarCliente(1, "ZAPATA, LUIS");
        insertarCliente(2, "ALONSO, EVA");
        insertarCliente(3, "MORENO, POTENCIAL", "S");
        prueba::Respuestas r;
        MostrarClientesPropios();
        TfrmClientesPropios* f = propios();
        QVERIFY(f);
        f->qryDatos->leerTodo();
        QCOMPARE(f->qryDatos->filasLeidas(), 2);
        QCOMPARE(f->qryDatos->valorEn(0, "APEYNOM").toString(), QString("ALONSO, EVA"));
        bool vista = false;
        prueba::alAparecer<TTfrmBuscar>(
            [&](TTfrmBuscar* b) {
                QTest::keyClicks(b->edBuscar(), QStringLiteral("zapata"));
                QTRY_VERIFY(!b->qrybuscar()->vacia());
                QTest::keyClick(b->edBuscar(), Qt::Key_Return);
            },
            &vista);
        pulsar(f, "btnBuscar");
        QVERIFY(vista);
        QCOMPARE(f->qryDatos->valor("CODIGO").toInt(), 1);
    }
};

PLEITORA_QTEST_MAIN(TstClientes)
#include "tst_clientes.moc"
