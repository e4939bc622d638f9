// The billing case-file browser offscreen over a real database: the case files listed by type,
// state and user with their principal client and procedure, the search (names with an
// apostrophe, accents and '%'), the invoices of the current case file with their footer, the
// own-client check of "Nueva Factura", and the permission that keeps the window closed.
#include "support/hoja_libro.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "app/servicios.h"
#include "billing/cuentasexpediente.h"
#include "billing/frmlistado.h"
#include "casefiles/buscaexpediente.h"
#include "core/dataset/consulta.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "platform/escritorio.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The message a search that finds nothing must show; busqueda compares it with the texts that
// Respuestas collected.
const QString kSinRegistros = QStringLiteral("No existen registros con estos criterios de búsqueda");

// Looks up the open browser window by its object name "frmlistado"; a null result means no window
// is open, which sinPermiso relies on.
Tfrmlistado* listado() { return VentanaAbierta<Tfrmlistado>(QStringLiteral("frmlistado")); }

// "numero/año" of every row listed, in order.
QStringList numeros(Consulta* q)
{
    // Called before counting so that the loop walks every row of the result.
    q->leerTodo();
    QStringList r;
    for (int i = 0; i < q->filasLeidas(); ++i)
        r << QStringLiteral("%1/%2").arg(q->valorEn(i, "NUMERO").toInt()).arg(q->valorEn(i, "ANO").toInt());
    return r;
}

// Inserts a case file under a fresh code from the "CODEXPEDIENTE" counter, then one link row per
// client and per opposing party, and returns the code. The procedure is 2 (MONITORIO) for type 2
// and 1 (ORDINARIO) for any other type; REFPROPIA becomes, for example, "R-12".
int crearExpediente(int numero, int ano, int tipo, const char* cerrado, int usuario, const QList<int>& clientes,
                    const QList<int>& contrarios = {})
{
    const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, CERRADO, "
                 "CODUSUARIO, CIASEGUROS, REFPROPIA) VALUES (:C, :N, :A, 1, :P, :T, :CE, :U, 'N', :R)",
                 {{"C", codigo}, {"N", numero}, {"A", ano}, {"P", tipo == 2 ? 2 : 1}, {"T", tipo}, {"CE", cerrado},
                  {"U", usuario}, {"R", QStringLiteral("R-%1").arg(numero)}});
    // Clients are linked in list order; for 3/2017 ({12, 10}) client 12 is listed as principal,
    // and 10 takes over once 12's link is deleted, as clientePrincipalYProcedimiento checks.
    for (int c : clientes)
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
    for (int c : contrarios)
        dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
    return codigo;
}

// Inserts an invoice for client 10 in series 1, dated day `codigo` of March 2017, so codigo must
// be a valid day; cobrado goes to AEUROIMPORTE and devuelto to DEVUELTO.
void factura(int codigo, int expediente, const char* numero, double total, double cobrado, const char* devuelto = "N")
{
    dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, CODCLIENTE, CODSERIE, ULTFACTURA, FECHAEMISION, EUROTOTAL, "
                 "AEUROIMPORTE, DEVUELTO) VALUES (:C, :E, 10, 1, :N, :F, :T, :P, :D)",
                 {{"C", codigo}, {"E", expediente}, {"N", numero}, {"F", QDateTime(QDate(2017, 3, codigo), QTime(0, 0))},
                  {"T", total}, {"P", cobrado}, {"D", devuelto}});
}

} // namespace

// Each test runs on a fresh database seeded by init with six case files; cleanup removes the
// windows and resets the service tables, the user record and the database.
class TstListado : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    // The MDI area the program's windows open in; it is handed over again with setAreaMdi in every
    // init.
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Filled in each init, because every test gets a new database and therefore new codes.
    QMap<QString, int> m_codigos; // "12/2016" -> CODIGO

    // Registers the search dialog's handler before clicking the window's btnBuscar, since the
    // dialog appears from within that click. The scope guard clicks the dialog's own btnBuscar
    // after rellenar returns; QVERIFY(visto) fails the test if the dialog never showed.
    void buscar(std::function<void(TfrmBuscaExpediente*)> rellenar)
    {
        bool visto = false;
        prueba::alAparecer<TfrmBuscaExpediente>(
            [=](TfrmBuscaExpediente* f) {
                auto cerrar = qScopeGuard([=] { f->btnBuscar()->click(); });
                rellenar(f);
            },
            &visto);
        listado()->boton("btnBuscar")->click();
        QVERIFY(visto);
    }

private slots:
    void initTestCase()
    {
        // One main window with an MDI area serves the whole run; it is shown and the test waits
        // until it is exposed before any test starts.
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    }
    // Deleting the main window also deletes the MDI area, which setCentralWidget made its child.
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        // The area must be set before any window of the program opens.
        setAreaMdi(m_area);
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        // "N" lets the window open (sinPermiso shows that "S" and "" refuse); the user is
        // unrestricted, with code 0.
        personal.ocultarHacerFacturas = "N";
        personal.solosusexpedientes = "N";
        personal.CodUsuario = 0;
        // The seeding inserts below are committed together by u.confirmar() at the end of init.
        UnidadTrabajo u;
        // The doubled quotes store the apostrophes of O'BRIEN and D'ALBA; client 14 has a '%' and
        // client 16 a name that "100%" still matches; code 30 sits in CLIENTES_CON, which the
        // opposing-party links point to.
        for (const char* s : {"INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (2, 'MONITORIO')",
                              "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'O''BRIEN SOLER, EVA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (14, '100% RENTA SL', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (16, '1000 RENTA SL', 'N')",
                              "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (30, 'MUÑOZ D''ALBA, LUIS')"})
            dm->ejecutar(QString::fromUtf8(s));
        m_codigos.clear();
        // Six case files: type 1 open 12/2016 and 3/2017, closed 120/2016; type 2 open 4/2017 and
        // 6/2017, closed 5/2017 with no client. User 5 owns 3/2017, 5/2017 and 6/2017.
        const struct {
            int numero, ano, tipo;
            const char* cerrado;
            int usuario;
            QList<int> clientes, contrarios;
        } filas[] = {{12, 2016, 1, "N", 0, {10}, {30}}, {3, 2017, 1, "N", 5, {12, 10}, {}}, {120, 2016, 1, "S", 0, {10}, {}},
                     {4, 2017, 2, "N", 0, {14}, {30}},   {5, 2017, 2, "S", 5, {}, {}},         {6, 2017, 2, "N", 5, {16}, {}}};
        for (const auto& f : filas)
            m_codigos[QStringLiteral("%1/%2").arg(f.numero).arg(f.ano)] =
                crearExpediente(f.numero, f.ano, f.tipo, f.cerrado, f.usuario, f.clientes, f.contrarios);
        u.confirmar();
    }
    void cleanup()
    {
        // Deleting every subwindow leaves no browser open, so the next test's listado() starts
        // from nothing.
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        // Tests replace these service hooks and RegistrarServicios fills them, so they go back to
        // defaults together with the user record.
        serviciosExpediente() = ServiciosExpediente{};
        serviciosFacturas() = ServiciosFacturas{};
        personal = TRegistroPersonal{};
        // The database goes last, after the windows whose queries used it.
        bd.reset();
    }

    // The case files of a type (0: all), open or closed, by year and number; a restricted user
    // sees only his own, of every type when the type is 0; the open window is re-pointed.
    void listasPorTipoYUsuario_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("cerrado");
        QTest::addColumn<QString>("solo");
        QTest::addColumn<QStringList>("esperados");
        // Type 1 open: 12/2016 and 3/2017, ordered by year and then number; 120/2016 is closed.
        QTest::newRow("abiertos tipo 1") << 1 << "N" << "N" << QStringList{"12/2016", "3/2017"};
        QTest::newRow("cerrados tipo 1") << 1 << "S" << "N" << QStringList{"120/2016"};
        QTest::newRow("abiertos todos") << 0 << "N" << "N" << QStringList{"12/2016", "3/2017", "4/2017", "6/2017"};
        // User 5 owns only 6/2017 among the open type 2 files, since 4/2017 belongs to user 0.
        QTest::newRow("abiertos tipo 2, restringido") << 2 << "N" << "S" << QStringList{"6/2017"};
        // With type 0 the owned open files of user 5 are 3/2017 and 6/2017; 5/2017 is closed.
        QTest::newRow("abiertos todos, restringido") << 0 << "N" << "S" << QStringList{"3/2017", "6/2017"};
        QTest::newRow("cerrados todos, restringido") << 0 << "S" << "S" << QStringList{"5/2017"};
    }
    void listasPorTipoYUsuario()
    {
        QFETCH(int, tipo);
        QFETCH(QString, cerrado);
        QFETCH(QString, solo);
        QFETCH(QStringList, esperados);
        personal.solosusexpedientes = solo;
        // Restricted rows log in as user 5, the owner of 3/2017, 5/2017 and 6/2017.
        personal.CodUsuario = solo == "S" ? 5 : 0;
        FacturarExpedientes(1, "S");
        Tfrmlistado* f = listado();
        QVERIFY(f);
        FacturarExpedientes(tipo, cerrado);
        QCOMPARE(listado(), f);
        QCOMPARE(m_area->subWindowList().size(), 1);
        QCOMPARE(f->cCodTipoExpediente, tipo);
        QCOMPARE(numeros(f->qryDatos), esperados);
        f->grDatos()->actualizarPie();
        // Column 0's footer holds the row count, for example "2" for the first row.
        QCOMPARE(f->grDatos()->textoPie(0), QString::number(esperados.size()));
    }

    // The principal client and the procedure come with each row; a case file whose principal
    // client went keeps the next one the database marked.
    void clientePrincipalYProcedimiento()
    {
        FacturarExpedientes(0, "N");
        Tfrmlistado* f = listado();
        QVERIFY(f);
        // Returns "client | procedure" for a "numero/año" key, or "no está" when the row is not
        // listed.
        auto fila = [f](const QString& numero) {
            Consulta* q = f->qryDatos;
            q->leerTodo();
            for (int i = 0; i < q->filasLeidas(); ++i)
                if (QStringLiteral("%1/%2").arg(q->valorEn(i, "NUMERO").toInt()).arg(q->valorEn(i, "ANO").toInt()) == numero)
                    return q->valorEn(i, "CLIENTE_PRINCIPAL").toString() + " | " + q->valorEn(i, "PROCEDIMIENTO").toString();
            return QStringLiteral("no está");
        };
        QCOMPARE(fila("12/2016"), QString::fromUtf8("GARCÍA LÓPEZ, ANA | ORDINARIO"));
        QCOMPARE(fila("3/2017"), QStringLiteral("O'BRIEN SOLER, EVA | ORDINARIO"));
        QCOMPARE(fila("4/2017"), QStringLiteral("100% RENTA SL | MONITORIO"));
        {
            UnidadTrabajo u;
            // Removes client 12 from 3/2017 in its own committed unit, so that the database no
            // longer links it.
            dm->ejecutar("DELETE FROM EXPEDIENTES_CLIENTES WHERE CODEXPEDIENTE = :E AND CODCLIENTE = 12", {{"E", m_codigos["3/2017"]}});
            u.confirmar();
        }
        // The query still holds the rows read before the delete, so it is refreshed before
        // checking the new principal.
        f->qryDatos->refrescar();
        QCOMPARE(fila("3/2017"), QString::fromUtf8("GARCÍA LÓPEZ, ANA | ORDINARIO"));
    }

    // The search: names whatever their capitals and accents, an apostrophe as a letter, the
    // opposing party, both at once, with the other criteria; nothing found empties the list and
    // says so.
    void busqueda_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("contrario");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QStringList>("esperados");
        // "garcía" matches GARCÍA LÓPEZ, client of 12/2016, of closed 120/2016 and, as second
        // client, of 3/2017; the search lists closed files too.
        QTest::newRow("acentos y minúsculas") << QString::fromUtf8("garcía") << "" << "" << QStringList{"120/2016", "3/2017", "12/2016"};
        QTest::newRow("apóstrofo") << "o'brien" << "" << "" << QStringList{"3/2017"};
        // '%' keeps the meaning of "any text" it has in every search of the program.
        QTest::newRow("tanto por ciento") << "100%" << "" << "" << QStringList{"6/2017", "4/2017"};
        // MUÑOZ D'ALBA is the opposing party of 12/2016 and 4/2017.
        QTest::newRow("contrario con apóstrofo") << "" << "d'alba" << "" << QStringList{"4/2017", "12/2016"};
        // Both criteria must hold: only 12/2016 pairs García with Muñoz.
        QTest::newRow("cliente y contrario") << "garc" << QString::fromUtf8("muñoz") << "" << QStringList{"12/2016"};
        // "renta" matches clients 14 and 16 (4/2017, 6/2017); number 6 keeps only 6/2017.
        QTest::newRow("con el número") << "renta" << "" << "6" << QStringList{"6/2017"};
        // O'Brien's only file, 3/2017, has no opposing party, so nothing matches.
        QTest::newRow("nada") << "o'brien" << "alba" << "" << QStringList{};
    }
    void busqueda()
    {
        QFETCH(QString, cliente);
        QFETCH(QString, contrario);
        QFETCH(QString, numero);
        QFETCH(QStringList, esperados);
        FacturarExpedientes(0, "N");
        QVERIFY(listado());
        prueba::Respuestas r;
        if (esperados.isEmpty()) r << mrOk;
        buscar([=](TfrmBuscaExpediente* f) {
            f->edCliente()->setText(cliente);
            f->edContrario()->setText(contrario);
            f->edNumero()->setText(numero);
        });
        QCOMPARE(numeros(listado()->qryDatos), esperados);
        QCOMPARE(r.textos(), esperados.isEmpty() ? QStringList{kSinRegistros} : QStringList{});
        // The invoices follow the search.
        QCOMPARE(listado()->qryFacturas->activa(), true);
    }

    // The invoices of the current case file, with their count, total and collected sums; they
    // follow the case file the list stands on.
    void facturasDelExpediente()
    {
        {
            UnidadTrabajo u;
            // 12/2016 gets two invoices (121 collected of 121, and 0 of 60.5); 3/2017 gets one
            // with DEVUELTO "S".
            factura(1, m_codigos["12/2016"], "0000000001", 121, 121);
            factura(2, m_codigos["12/2016"], "0000000002", 60.5, 0);
            factura(3, m_codigos["3/2017"], "0000000003", 10, 0, "S");
            u.confirmar();
        }
        FacturarExpedientes(1, "N");
        Tfrmlistado* f = listado();
        QVERIFY(f);
        // Open type 1 starts on 12/2016, so its two invoices are listed.
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 12);
        QCOMPARE(f->qryFacturas->totalFilas(), 2);
        QCOMPARE(f->qryFacturas->valor("EXPEDIENTE").toString(), QStringLiteral("12/2016"));
        f->grFacturas()->actualizarPie();
        // Finds a column by its header title, or gives -1 when none matches.
        const auto columna = [f](const QString& titulo) {
            for (int i = 0; i < f->grFacturas()->model()->columnCount(); ++i)
                if (f->grFacturas()->model()->headerData(i, Qt::Horizontal).toString() == titulo) return i;
            return -1;
        };
        // The "Fecha" footer counts the invoices: 2.
        QCOMPARE(f->grFacturas()->textoPie(columna("Fecha")), QStringLiteral("2"));
        // 121 + 60.5 = 181.5, written with a decimal comma; startsWith tolerates whatever
        // formatting follows.
        QVERIFY2(f->grFacturas()->textoPie(columna("Total")).startsWith("181,5"), qPrintable(f->grFacturas()->textoPie(columna("Total"))));
        // 121 + 0 = 121 collected.
        QVERIFY2(f->grFacturas()->textoPie(columna("Pagado")).startsWith("121"), qPrintable(f->grFacturas()->textoPie(columna("Pagado"))));
        // Moving to 3/2017 re-points the invoices to its single invoice.
        f->qryDatos->siguiente();
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 3);
        QCOMPARE(f->qryFacturas->totalFilas(), 1);
        QCOMPARE(f->qryFacturas->valor("ULTFACTURA").toString(), QStringLiteral("0000000003"));
    }

    // "&Imprimir" prints the chosen template of the case files' source on the current case file,
    // "&Mail" writes to it, "&Excel" opens a workbook of the rows listed.
    void imprimirMailYExcel()
    {
        int fuente = 0, correo = 0;
        QString informe, condicion;
        QStringList abiertos;
        // The stubs record their arguments; BuscaPlantilla picks "CARATULA" and accepts.
        serviciosExpediente().BuscaPlantilla = [&](QString& campo, int codFuente, bool& acepta) {
            fuente = codFuente;
            campo = QStringLiteral("CARATULA");
            acepta = true;
        };
        serviciosExpediente().ejecutarInformePorNombre = [&](const QString& nombre, const QString& c, bool) {
            informe = nombre;
            condicion = c;
        };
        serviciosExpediente().MailDeExpediente = [&](int codigo) { correo = codigo; };
        // The opener only records the file, so the Excel command's workbook path can be checked.
        plataforma::setAbridor([&](const QString& fichero) {
            abiertos << fichero;
            return true;
        });
        // Restores the default opener when the test ends, also on a failed check.
        auto sinAbridor = qScopeGuard([] { plataforma::setAbridor(nullptr); });
        FacturarExpedientes(1, "N");
        Tfrmlistado* f = listado();
        QVERIFY(f);
        // Moves to the second row so that the commands can be seen acting on the current case
        // file, not the first.
        f->qryDatos->siguiente();
        const int codigo = f->qryDatos->valor("CODIGO").toInt();
        QCOMPARE(codigo, m_codigos["3/2017"]);

        f->boton("btnImprimir")->click();
        QCOMPARE(fuente, 57);
        QCOMPARE(informe, QStringLiteral("CARATULA"));
        // The report is limited to the current case file's code.
        QCOMPARE(condicion, QStringLiteral("AND E.CODIGO = %1").arg(codigo));
        f->boton("btnMail")->click();
        QCOMPARE(correo, codigo);

        f->boton("btnExcel")->click();
        QCOMPARE(abiertos.size(), 1);
        QCOMPARE(QFileInfo(abiertos[0]).suffix(), QStringLiteral("xlsx"));
        // The workbook's lines are joined into one text for the searches below.
        const QString hoja = prueba::hojaLibro(abiertos[0]).join(QLatin1Char('\n'));
        // Principal clients of the two listed rows: 12/2016 (García) and 3/2017 (O'Brien).
        for (const char* nombre : {"GARCÍA LÓPEZ, ANA", "O'BRIEN SOLER, EVA"})
            QVERIFY2(hoja.contains(QString::fromUtf8(nombre)), qPrintable(hoja));
    }

    // A user who may not invoice is told so and gets no window; an empty flag refuses too.
    void sinPermiso_data()
    {
        QTest::addColumn<QString>("bandera");
        QTest::newRow("S") << "S";
        // An empty flag must refuse as well; only "N", set in init, opens the window.
        QTest::newRow("vacía") << "";
    }
    void sinPermiso()
    {
        QFETCH(QString, bandera);
        personal.ocultarHacerFacturas = bandera;
        // The queued OK dismisses the refusal message.
        prueba::Respuestas r({mrOk});
        FacturarExpedientes(0, "N");
        QCOMPARE(r.textos(), QStringList{"No tiene privilegios de acceso para acceder a esta zona"});
        QVERIFY(!listado());
    }

    // The invoice commands are the shared ones: a partly collected invoice is not deleted; an
    // unpaid one is, after the question, and the entries it billed are pending again.
    void borrarFactura()
    {
        const int e = m_codigos["12/2016"];
        {
            UnidadTrabajo u;
            // Invoice 1 is partly collected (10 of 121); invoice 2 is unpaid.
            factura(1, e, "0000000001", 121, 10);
            factura(2, e, "0000000002", 60.5, 0);
            // An entry billed by invoice 2 (CODRECAUDACION 2, FACTURADO "S"); deleting that
            // invoice must set it back to "N".
            dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, SALIDA, FACTURAR, FACTURADO, "
                         "CODRECAUDACION) VALUES (1, :E, 'HONORARIOS', 'Consulta', 50, 'S', 'S', 2)",
                         {{"E", e}});
            u.confirmar();
        }
        // Registers the shared invoice services, without which the delete command stays disabled.
        RegistrarServicios();
        FacturarExpedientes(1, "N");
        Tfrmlistado* f = listado();
        QVERIFY(f);
        QVERIFY(f->qryFacturas->localizar("CODRECAUDACION", 1));
        QVERIFY(f->btnEliminaFactura()->isEnabled());
        {
            // OK dismisses the refusal for the collected invoice.
            prueba::Respuestas r({mrOk});
            f->btnEliminaFactura()->click();
            QCOMPARE(r.textos(), QStringList{QStringLiteral("La factura no se puede eliminar porque está pagada, antes \r\ndebe eliminar el cobro")});
        }
        QVERIFY(f->qryFacturas->localizar("CODRECAUDACION", 2));
        {
            // "Sí" confirms the deletion of the unpaid invoice.
            prueba::Respuestas r({mrSi});
            f->btnEliminaFactura()->click();
            QCOMPARE(r.textos(), QStringList{QString::fromUtf8("¿Está seguro de eliminar la factura seleccionada?")});
        }
        QCOMPARE(f->qryFacturas->totalFilas(), 1);
        QCOMPARE(dm->escalar("SELECT FACTURADO FROM ESPEDIENTES_CUENTAS WHERE CODIGO = 1").toString(), QStringLiteral("N"));
    }

    // "Nueva Factura" on a case file without own client is refused before the entries window;
    // with one, the entries window of that case file opens (also on a double click). The invoice
    // commands are off while their services are not registered.
    void nuevaFacturaPideClientePropio()
    {
        // Closed type 2 lists only 5/2017, which has no client.
        FacturarExpedientes(2, "S");
        Tfrmlistado* f = listado();
        QVERIFY(f);
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 5);
        QVERIFY(!f->boton("btnNuevaFactura")->isEnabled());
        QVERIFY(!f->btnEliminaFactura()->isEnabled());
        QVERIFY(!f->btnImprimeFactura()->isEnabled());
        RegistrarServicios();
        // Re-evaluates the commands now that the services are registered.
        f->actualizarComandos();
        bool abierta = false;
        // Rejects the entries window if it appears; abierta records whether it did.
        prueba::alAparecer<TfrmCuentas>([](TfrmCuentas* c) { c->reject(); }, &abierta, 300);
        {
            prueba::Respuestas r({mrOk});
            f->boton("btnNuevaFactura")->click();
            QCOMPARE(r.textos(), QStringList{QString::fromUtf8("Debe indicar algún cliente propio")});
        }
        // Waits 400 ms so that an entries window opening after the message would still be noticed.
        QTest::qWait(400);
        QVERIFY(!abierta);
        // Re-points the same window to open type 2, whose first row is 4/2017 with client 14.
        FacturarExpedientes(2, "N");
        QCOMPARE(f->qryDatos->valor("NUMERO").toInt(), 4);
        int deCuentas = 0;
        prueba::alAparecer<TfrmCuentas>([&](TfrmCuentas* c) {
            deCuentas = c->codExpediente();
            c->reject();
        });
        // A double click on the list acts like "Nueva Factura" on the current case file.
        emit f->grDatos()->dobleClic(0);
        QCOMPARE(deCuentas, m_codigos["4/2017"]);
    }
};

PLEITORA_QTEST_MAIN(TstListado)
#include "tst_listado.moc"
