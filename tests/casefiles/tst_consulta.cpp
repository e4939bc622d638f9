// The query window and the statistics window, offscreen over a real database: the filters as the
// user fills them (texts with quotes and accents, lists, state, dates, order), each case file once,
// case files without an own client listed; the line under each row; clearing; the restricted
// user; the printed report over its data sets; and the three charts of case-file counts.
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "casefiles/consultaexp.h"
#include "casefiles/expedientesabiertos.h"
#include "casefiles/graficos.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/report/informes.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <functional>

namespace {

// Looks the query window up again by its object name on each call, so every test reaches the
// window that is open at that moment and not a pointer kept from an earlier test.
TfrmConsultaExp* consulta() { return VentanaAbierta<TfrmConsultaExp>(QStringLiteral("frmConsultaExp")); }

// Types as the user does, accents included (one key event per character).
void teclear(QWidget* w, const QString& texto)
{
    // Focus goes to the field first, as when a user clicks into it, and only then do the key
    // events follow.
    w->setFocus();
    for (const QChar c : texto) {
        // The key code is Key_unknown and the character travels as the event text, so characters
        // with no key of their own, such as 'é' or 'Á', reach the field just like plain letters.
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &soltada);
    }
}

// The case files listed ("12/2016"), read to the end.
QStringList listados()
{
    // leerTodo reads the whole result first, so filasLeidas counts every row and not only the
    // first batch read; the order of the returned list is the query's row order, which the tests
    // compare exactly.
    Consulta* q = consulta()->qryDatos;
    q->leerTodo();
    QStringList r;
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, "EXPEDIENTE").toString();
    return r;
}

using Rellenar = std::function<void(TfrmConsultaExp*)>;

} // namespace

// Registers the filling lambda type with the meta-type system so QTest::addColumn<Rellenar> and
// QFETCH can carry it in the data table.
Q_DECLARE_METATYPE(Rellenar)

class TstConsulta : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    // The MDI area is owned by the main window through setCentralWidget, so deleting the main
    // window also deletes the area and its subwindows.
    QMdiArea* m_area = nullptr;
    // Rebuilt in init and dropped in cleanup, so each test, and each data row of filtros, starts
    // from the same fresh rows.
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // Maps "numero/ano" (for example "12/2016") to the code that crear generated, so tests can
    // find a row without knowing the generated values; a repeated number and year would overwrite
    // the earlier entry.
    QMap<QString, int> m_codigos;

    // Inserts one case file and then its clients, opposing parties and court links, each tied to
    // the new code; asunto and procedimiento are QVariant so 312/2016 can be created without a
    // matter or procedure type; REFPROPIA is "R" plus the number and REFCLIENTE is 'CLI-1' for
    // every row.
    int crear(int numero, int ano, QVariant asunto, QVariant procedimiento, int tipo, const char* cerrado, int usuario,
              const QList<int>& clientes, const QList<int>& contrarios, const QStringList& autos, const QDateTime& alta)
    {
        // Codes grow in creation order, so in init 12/2016 gets the lowest code and 312/2016 the
        // highest; the "newest code first" listing in limpiar follows from this.
        const int codigo = dm->nuevoCodigo("CODEXPEDIENTE");
        // The case type's name copied into the row, as the case file window does.
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODTIPOEXPEDIENTE, CERRADO, "
                     "CODUSUARIO, FECHAALTA, REFPROPIA, REFCLIENTE, TIPO_EXPEDIENTE) VALUES (:C, :N, :A, :TA, :TP, :T, :CE, :U, :F, :R, "
                     "'CLI-1', (SELECT DESCRIPCION FROM TIPO_EXPEDIENTES WHERE CODIGO = :T))",
                     {{"C", codigo}, {"N", numero}, {"A", ano}, {"TA", asunto}, {"TP", procedimiento}, {"T", tipo}, {"CE", cerrado},
                      {"U", usuario}, {"F", alta}, {"R", QString("R%1").arg(numero)}});
        // Several clients on one case file give the query several matching joins, which the "once"
        // filter rows check.
        for (int c : clientes)
            dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
        for (int c : contrarios)
            dm->ejecutar("INSERT INTO EXPEDIENTES_CONTRARIOS (CODEXPEDIENTE, CODCLIENTE) VALUES (:E, :C)", {{"E", codigo}, {"C", c}});
        // Every court link goes to court 30 seeded in init; only the ASUNTO text differs, and the
        // "numero de autos" filter searches it.
        for (const QString& a : autos)
            dm->ejecutar("INSERT INTO EXPEDIENTES_JUZGADOS (CODEXPEDIENTE, CODJUZGADO, ASUNTO) VALUES (:E, 30, :A)", {{"E", codigo}, {"A", a}});
        m_codigos[QString("%1/%2").arg(numero).arg(ano)] = codigo;
        return codigo;
    }

private slots:
    void initTestCase()
    {
        // The main window is shown and exposed before setAreaMdi, so the windows opened by the
        // tests become subwindows of a visible area and can be maximized, as filtros checks.
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }
    // Runs before each test function and before each data row, seeding lookup rows whose names
    // contain doubled quotes and accents, then the four case files the expected lists are built
    // from.
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        for (const char* s : {"INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')",
                              "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (2, 'PENAL')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (2, 'VERBAL')",
                              "INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCIA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'PÉREZ RUIZ, LUIS', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (12, 'D''ORS SOLER, EVA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (13, 'PÉREZ D''ORS, ANA', 'N')",
                              "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (20, 'O''NEILL, ROSA')",
                              "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (21, 'CONSTRUCCIONES ÁLVAREZ SL')",
                              "INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (30, 'JUZGADO Nº 1')"})
            dm->ejecutar(QString::fromUtf8(s));
        m_codigos.clear();
        // Every case file is created at 10:30, so a date filter ending on 30 June lists 120/2016
        // only if it includes the whole last day.
        auto dia = [](int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(10, 30)); };
        // Two clients named D'ORS and two court links holding 345 on 12/2016.
        crear(12, 2016, 1, 1, 1, "N", 0, {10, 12, 13}, {20}, {"345/2016", "1345"}, dia(2016, 3, 1));
        // The only closed case file ("S"), the only one with case type 2, and one of the two
        // belonging to user 5.
        crear(120, 2016, 2, 2, 2, "S", 5, {11}, {21}, {"9/2016"}, dia(2016, 6, 30));
        crear(12, 2015, 1, 2, 1, "N", 5, {12}, {}, {}, dia(2015, 12, 31));
        // Without an own client, a matter or a procedure type.
        crear(312, 2016, QVariant(), QVariant(), 1, "N", 0, {}, {}, {}, dia(2016, 1, 1));
    }
    // Subwindows are deleted first, so the next test opens fresh windows; the opener hook and the
    // restricted-user globals are reset because later tests read them; the database goes last,
    // once no window is using it.
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        plataforma::setAbridor(nullptr);
        personal.solosusexpedientes = "N";
        personal.CodUsuario = 0;
        bd.reset();
    }

    // ------------------------------------------------------------ the query window

    // The filters as the user fills them, then "Realizar &Busqueda".
    void filtros_data()
    {
        // Each row holds a lambda that fills the query window as a user would and the case files
        // expected after "Realizar &Busqueda", in their exact order: year, then number,
        // descending.
        QTest::addColumn<Rellenar>("rellenar");
        QTest::addColumn<QStringList>("esperados");
        // 312/2016 has no client at all and is still listed.
        QTest::newRow("sin filtros: tambien sin cliente") << Rellenar([](TfrmConsultaExp*) {})
                                                          << QStringList{"312/2016", "120/2016", "12/2016", "12/2015"};
        // Lower-case "d'ors" matches clients 12 and 13 on 12/2016 and client 12 on 12/2015;
        // 12/2016 must appear once although two of its clients match.
        QTest::newRow("cliente con comilla, una vez") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edCliente(), "d'ors"); })
                                                      << QStringList{"12/2016", "12/2015"};
        QTest::newRow("cliente con acento") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edCliente(), "pérez ruiz"); })
                                            << QStringList{"120/2016"};
        QTest::newRow("contrario con acento") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edContrario(), "Álvarez"); })
                                              << QStringList{"120/2016"};
        // Both filters must hold together: only 12/2016 has a D'ORS client and O'NEILL as its
        // opposing party.
        QTest::newRow("cliente y contrario") << Rellenar([](TfrmConsultaExp* f) {
            teclear(f->edCliente(), "D'ORS");
            teclear(f->edContrario(), "o'neill");
        }) << QStringList{"12/2016"};
        // "345" is in both court links of 12/2016 ("345/2016" and "1345"), yet the case file is
        // listed once; 120/2016's "9/2016" does not match.
        QTest::newRow("numero de autos, una vez") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edAutos(), "345"); })
                                                  << QStringList{"12/2016"};
        // Number 12 lists 12 and 120 but not 312, so the number is matched from its start; year
        // 2016 drops 12/2015.
        QTest::newRow("numero y ano") << Rellenar([](TfrmConsultaExp* f) {
            teclear(f->edNumero(), "12");
            teclear(f->edAno(), "2016");
        }) << QStringList{"120/2016", "12/2016"};
        QTest::newRow("referencia propia") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edRefPropia(), "r31"); })
                                           << QStringList{"312/2016"};
        // Every case file has REFCLIENTE 'CLI-1', so lower-case "cli" lists all four.
        QTest::newRow("referencia cliente") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edRefCliente(), "cli"); })
                                            << QStringList{"312/2016", "120/2016", "12/2016", "12/2015"};
        // Index 2 of the state list keeps closed case files and index 1 keeps pending ones.
        QTest::newRow("solo cerrados") << Rellenar([](TfrmConsultaExp* f) { f->cbEstado()->setCurrentIndex(2); })
                                       << QStringList{"120/2016"};
        QTest::newRow("solo pendientes") << Rellenar([](TfrmConsultaExp* f) { f->cbEstado()->setCurrentIndex(1); })
                                         << QStringList{"312/2016", "12/2016", "12/2015"};
        QTest::newRow("tipo de expediente") << Rellenar([](TfrmConsultaExp* f) { f->cbTipoExpediente()->setClave(2); })
                                            << QStringList{"120/2016"};
        // Matter 1 (CIVIL) lists 12/2016 and 12/2015; 312/2016 has no matter and is left out.
        QTest::newRow("tipo de asunto") << Rellenar([](TfrmConsultaExp* f) { f->cbTipoAsunto()->setClave(1); })
                                        << QStringList{"12/2016", "12/2015"};
        QTest::newRow("procedimiento") << Rellenar([](TfrmConsultaExp* f) { f->cbProcedimiento()->setClave(2); })
                                       << QStringList{"120/2016", "12/2015"};
        QTest::newRow("usuario") << Rellenar([](TfrmConsultaExp* f) { f->cbUsuario()->setClave(5); })
                                 << QStringList{"120/2016", "12/2015"};
        // 12/2015 (31 Dec 2015) falls before the range, 312/2016 on 1 January is inside it, and
        // 120/2016 at 10:30 on 30 June is kept because the whole last day counts.
        QTest::newRow("fechas, el ultimo dia entero") << Rellenar([](TfrmConsultaExp* f) {
            f->edDesde()->setFecha(QDate(2016, 1, 1));
            f->edHasta()->setFecha(QDate(2016, 6, 30));
        }) << QStringList{"312/2016", "120/2016", "12/2016"};
        // Ordering by the client shown on each row: 312/2016 has none and comes first, then D'ORS
        // SOLER (12/2015), GARCIA (12/2016), PÉREZ RUIZ (120/2016).
        QTest::newRow("por nombre del cliente") << Rellenar([](TfrmConsultaExp* f) { f->cbOrden()->setCurrentIndex(1); })
                                                << QStringList{"312/2016", "12/2015", "12/2016", "120/2016"};
        // The quoted text is looked for as plain characters, so no client matches and the list is
        // empty.
        QTest::newRow("texto que no es sql") << Rellenar([](TfrmConsultaExp* f) { teclear(f->edCliente(), "' or ''='"); })
                                             << QStringList{};
    }
    void filtros()
    {
        QFETCH(Rellenar, rellenar);
        QFETCH(QStringList, esperados);
        MostrarConsultaExpedientes();
        QVERIFY(consulta());
        QCOMPARE(consulta()->windowTitle(), QString("Consultar expedientes"));
        QCOMPARE(consulta()->findChild<QLabel*>("lblTitulo")->text(), QString(" BUSQUEDA DE EXPEDIENTES"));
        // cleanup removed every subwindow, so the first one here is the query window just opened.
        QVERIFY(m_area->subWindowList().first()->isMaximized());
        rellenar(consulta());
        consulta()->btnBuscar()->click();
        QCOMPARE(listados(), esperados);
    }

    // Under each row: "Cliente: " and the client's name filled with dots to 60, then the
    // opposing party; closed case files in green; a double click opens the case file.
    void filasDeLaRejilla()
    {
        prueba::Respuestas r;
        MostrarConsultaExpedientes();
        Consulta* q = consulta()->qryDatos;
        QVERIFY(q->localizar("CODIGO", m_codigos["12/2016"]));
        // GARCIA has 6 characters and 54 dots follow, making 60; the client shown is GARCIA
        // although 12/2016 has three clients.
        QCOMPARE(q->valor("INTERVIENEN").toString(), "Cliente: GARCIA" + QString(54, '.') + " Contrario: O'NEILL, ROSA");
        // The surrounding spaces are trimmed before padding, so the dots stay at 54; an empty
        // opposing party leaves "Contrario: " with nothing after it.
        QCOMPARE(TextoIntervienen("  GARCIA  ", ""), "Cliente: GARCIA" + QString(54, '.') + " Contrario: ");
        QCOMPARE(q->valor("EXPEDIENTE").toString(), QString("12/2016"));
        RejillaDatos* g = consulta()->grDatos();
        QAbstractItemModel* m = g->model();
        while (m->canFetchMore({})) m->fetchMore({});
        for (int i = 0; i < m->rowCount(); ++i) {
            const bool cerrado = q->valorEn(i, "CERRADO").toString() == "S";
            // Column 0 of a closed case file is green (0, 128, 0); every other row is black.
            QCOMPARE(m->data(m->index(i, 0), Qt::ForegroundRole).value<QColor>(), cerrado ? QColor(0, 128, 0) : QColor(Qt::black));
        }
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Expediente"));
        // localizar made 12/2016 the current row, so the double click must open the case file
        // window on that same code.
        emit g->dobleClic(q->filaActual());
        auto* ficha = VentanaAbierta<TfrmExpedientesAbiertos>("frmExpedientesAbiertos");
        QVERIFY(ficha);
        QCOMPARE(ficha->qryDatos->valor("CODIGO").toInt(), m_codigos["12/2016"]);
    }

    // "Limpiar &Consulta" empties every filter and lists every case file again.
    void limpiar()
    {
        MostrarConsultaExpedientes();
        TfrmConsultaExp* f = consulta();
        teclear(f->edCliente(), "PÉREZ");
        teclear(f->edAutos(), "9");
        f->cbEstado()->setCurrentIndex(2);
        f->cbOrden()->setCurrentIndex(1);
        f->cbUsuario()->setClave(5);
        f->edDesde()->setFecha(QDate(2016, 1, 1));
        f->btnBuscar()->click();
        // Only 120/2016 meets every filter set above: PÉREZ client, "9/2016" autos, closed, user
        // 5, created after 1 January 2016.
        QCOMPARE(listados(), QStringList{"120/2016"});
        f->btnLimpiar()->click();
        // After clearing, the listing is ordered by code, not by year and number as after a
        // search: 312/2016 was created last and 12/2016 first.
        QCOMPARE(listados(), (QStringList{"312/2016", "12/2015", "120/2016", "12/2016"})); // newest code first
        QVERIFY(f->edCliente()->text().isEmpty() && f->edAutos()->text().isEmpty() && f->edDesde()->vacia());
        QCOMPARE(f->cbEstado()->currentIndex(), 0);
        QCOMPARE(f->cbOrden()->currentIndex(), 0);
        QVERIFY(f->cbUsuario()->clave().isNull());
        // Focus returns to the client field, ready for a new search.
        QCOMPARE(f->focusWidget(), f->edCliente());
        f->btnBuscar()->click();
        // Searching with the cleared filters lists all four again.
        QCOMPARE(listados().size(), 4);
    }

    // A restricted user cannot choose a user and only ever sees his own case files.
    void usuarioRestringido()
    {
        personal.solosusexpedientes = "S";
        personal.CodUsuario = 5;
        MostrarConsultaExpedientes();
        TfrmConsultaExp* f = consulta();
        // With solosusexpedientes "S" the user combo and its label are disabled, and only user 5's
        // case files, 120/2016 and 12/2015, can appear.
        QVERIFY(!f->cbUsuario()->isEnabled());
        QVERIFY(!f->lblUsuario()->isEnabled());
        // On opening, the list is by newest code (12/2015 was created after 120/2016); after a
        // search it is by year and number.
        QCOMPARE(listados(), (QStringList{"12/2015", "120/2016"}));
        f->btnBuscar()->click();
        QCOMPARE(listados(), (QStringList{"120/2016", "12/2015"}));
        teclear(f->edCliente(), "GARCIA");
        f->btnBuscar()->click();
        // GARCIA is a client only on 12/2016, which belongs to user 0, so the restriction leaves
        // nothing.
        QCOMPARE(listados(), QStringList{});
    }

    // "Imprimir": the report over fsConsulta (the listed case files with Expediente and
    // Intervienen) and fsEmpresaConsulta; "&Exportar a Excel" writes the grid and opens it.
    void imprimirYExportar()
    {
        // An accented company name checks that the second data set reaches the printed page
        // unchanged.
        dm->ejecutar("UPDATE EMPRESA SET NOMBRE = 'BUFETE NÚÑEZ'");
        MostrarConsultaExpedientes();
        TfrmConsultaExp* f = consulta();
        teclear(f->edCliente(), "d'ors");
        f->btnBuscar()->click();
        const informe::FuentesInforme fuentes = f->fuentesInforme();
        const int i = fuentes.indice("fsConsulta");
        QVERIFY(i >= 0);
        // The "d'ors" filter leaves 12/2016 and 12/2015, so the data set holds 2 rows.
        QCOMPARE(fuentes.fuente(i).filas(), 2);
        QVERIFY(fuentes.fuente(i).columna("Expediente") >= 0);
        QVERIFY(fuentes.fuente(i).columna("Intervienen") >= 0);
        QVERIFY(fuentes.indice("fsEmpresaConsulta") >= 0);
        const informe::DocumentoInforme doc = PrepararInforme("\\informes\\consulta.fr3", fuentes);
        QVERIFY(doc.numPaginas() >= 1);
        // The test expects 0 for each text present in the document and a negative value for
        // 312/2016, which the filter removed.
        QVERIFY(doc.buscar("BUFETE NÚÑEZ") == 0);
        QVERIFY(doc.buscar("12/2015") == 0);
        QVERIFY(doc.buscar("Cliente: D'ORS SOLER, EVA") == 0);
        QVERIFY(doc.buscar("312/2016") < 0);

        QStringList abiertos;
        // Replaces the file opener with a lambda that records the path and reports success, so no
        // outside program starts; cleanup sets it back to nullptr.
        plataforma::setAbridor([&](const QString& fichero) {
            abiertos << fichero;
            return true;
        });
        f->btnExcel()->click();
        QCOMPARE(abiertos.size(), 1);
        // Exactly one non-empty file, with the xlsx suffix, is handed to the opener.
        QCOMPARE(QFileInfo(abiertos[0]).suffix(), QString("xlsx"));
        QVERIFY(QFileInfo(abiertos[0]).size() > 0);
    }

    // ------------------------------------------------------------ statistics

    // One point per group with its count, every case file of every user; a case file without a
    // matter or procedure type under an empty label; shown again, counted again.
    void graficos()
    {
        // A restricted user is set on purpose: the charts must still count all four case files,
        // including those of user 0.
        personal.solosusexpedientes = "S"; // the counts are the office's, whoever asks
        personal.CodUsuario = 5;
        MostrarGraficos();
        auto* f = VentanaAbierta<TfrmGraficos>("frmGraficos");
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("Gráficos"));
        // Sorting makes the comparison independent of the order in which the chart holds its
        // points.
        auto ordenados = [](QList<PuntoGrafico> p) {
            std::sort(p.begin(), p.end());
            return p;
        };
        QCOMPARE(f->chTipos()->chart()->title(), QString("Expedientes agrupados por Tipo de Expediente"));
        // Case type 1 counts 3 (12/2016, 12/2015, 312/2016) and type 2 counts 1 (120/2016).
        QCOMPARE(ordenados(TfrmGraficos::puntos(f->chTipos())),
                 (QList<PuntoGrafico>{{"extrajudicial", 1}, {"judicial", 3}}));
        // 312/2016 has no procedure and is counted under the empty label; VERBAL counts 120/2016
        // and 12/2015.
        QCOMPARE(ordenados(TfrmGraficos::puntos(f->chProcedimientos())),
                 (QList<PuntoGrafico>{{"", 1}, {"ORDINARIO", 1}, {"VERBAL", 2}}));
        QCOMPARE(ordenados(TfrmGraficos::puntos(f->chAsuntos())), (QList<PuntoGrafico>{{"", 1}, {"CIVIL", 2}, {"PENAL", 1}}));

        // Adds a PENAL, VERBAL case file of type 2, so a fresh count must raise both PENAL and the
        // type 2 count by one.
        crear(1, 2020, 2, 2, 2, "N", 0, {}, {}, {}, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        MostrarGraficos();
        // Showing the charts again reuses the open window, and its charts are recounted from the
        // database.
        QCOMPARE(VentanaAbierta<TfrmGraficos>("frmGraficos"), f);
        QCOMPARE(ordenados(TfrmGraficos::puntos(f->chAsuntos())), (QList<PuntoGrafico>{{"", 1}, {"CIVIL", 2}, {"PENAL", 2}}));
        QCOMPARE(ordenados(TfrmGraficos::puntos(f->chTipos())), (QList<PuntoGrafico>{{"extrajudicial", 2}, {"judicial", 3}}));
    }
};

PLEITORA_QTEST_MAIN(TstConsulta)
#include "tst_consulta.moc"
