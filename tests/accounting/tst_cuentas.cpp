// The chart of accounts offscreen over a real database: what each picker lists and hands back for
// the key that opened it and for each way of closing it, the searches by code and by name, the
// account boxes that open it, deleting from it, and adding and modifying accounts with their
// checks.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "accounting/cuentas.h"
#include "accounting/frmcuentaconta.h"
#include "accounting/frmlistadocuentas.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/selectores.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using Picker = void (*)(QChar&, QString&, bool&);

// The exact texts of the questions and messages these windows show. The tests compare them with
// what `Respuestas` records, character for character, so any change of wording in the windows must
// be copied here.
const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kCancelar = QStringLiteral("¿Está seguro de cancelar los cambios?");
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar la cuenta seleccionada?");
// The embedded "\r\n" is part of the message as shown, and the comparison is exact, so it has to
// stay.
const QString kEnDiario = QStringLiteral("No se puede eliminar esta cuenta porque está incluida en el \r\ndiario");

// One seeded row of the chart. `irpf` is a QVariant so that an empty value inserts NULL, which is
// kept apart from 0.0. 475-0000003 stores 0 and must still be left out of the withholding pickers.
// A null `tipo` also becomes NULL.
struct Cuenta {
    const char* cuenta;
    const char* descripcion;
    QVariant irpf;
    const char* tipo;
};

// Added to the accounts a new office starts with (129, 280, 281 and 282).
const Cuenta Plan[] = {
    {"430-0000001", "CLIENTES VARIOS", {}, nullptr},
    {"430-0000002", "O'BRIEN MUÑOZ, SEAN", {}, nullptr},
    {"470-0000001", "H.P. DEUDORA", {}, "Nominas"},
    {"472-0000021", "H.P. IVA SOPORTADO 21%", {}, nullptr},
    {"475-0000001", "RETENCIONES VENTAS", 19.0, "Ventas"},
    {"475-0000002", "RETENCIONES PROFESIONALES", 15.0, "Profesionales"},
    {"475-0000003", "RETENCIONES SIN PORCENTAJE", 0.0, "Ventas"},
    {"570-0000001", "CAJA", {}, nullptr},
    {"572-0000001", "BANCO SANTANDER", {}, nullptr},
    {"572-0000002", "Banco Popular", {}, nullptr}, // stored in mixed case
    {"700-0000001", "HONORARIOS", {}, nullptr},
};

// Returns every code the query holds, trimmed, in the query's order. It returns an empty list when
// the query is not active. `leerTodo` runs before `filasLeidas` is counted, so the loop walks all
// the rows that have been read.
QStringList codigos(Consulta* q)
{
    QStringList r;
    if (!q->activa()) return r;
    q->leerTodo();
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, "CUENTA").toString().trimmed();
    return r;
}

// Types into a box as the user does, after emptying it.
void teclear(QLineEdit* caja, const QString& texto)
{
    // Selecting all and then Backspace empties the box the way a user would, so the box reacts as
    // it does to real typing. With an empty `texto` only the Backspace runs, which is how the name
    // search is cleared in `busquedas`.
    caja->setFocus();
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Backspace);
    QTest::keyClicks(caja, texto);
}

// `setCurrentIndex` alone does not emit `activated`, because Qt emits it only for user choices. So
// the signal is emitted by hand for the window to react as if the user picked the type. An unknown
// text gives index -1.
void elegirTipo(QComboBox* c, const QString& tipo)
{
    const int i = c->findText(tipo);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Returns the object names of the visible toolbar actions, in toolbar order. It is used to check
// which buttons a new account window offers.
QStringList botonesVisibles(TfrmCuentaConta* w)
{
    QStringList r;
    for (QAction* a : w->barraBotones()->actions())
        if (a->isVisible()) r << a->objectName();
    return r;
}

} // namespace

// Each test gets a fresh database from `init`, seeded with `Plan`, and `cleanup` drops it. `dm` is
// the data module the code under test also uses, while `m_bd` supplies second connections.
class TstCuentas : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;

    // Runs the query on a separate connection and closes it again. What that connection sees is
    // what the main connection has committed, so a count taken here shows whether a change is
    // durable.
    QVariant enOtra(const QString& sql, const QVariantMap& params = {})
    {
        auto otra = m_bd->segundaConexion();
        const QVariant v = otra->escalar(sql, params);
        otra->desconectar();
        return v;
    }

    // Runs a picker; `accion` gets the list window and must close it.
    bool enLista(const std::function<void()>& abrir, const std::function<void(TfrmListadoCuentas*)>& accion)
    {
        // The callback is registered before `abrir` because the picker is modal and `abrir`
        // returns only once it closes. `visto` tells whether the window ever appeared, so the
        // surrounding QVERIFY fails when no picker opened.
        bool visto = false;
        prueba::alAparecer<TfrmListadoCuentas>(
            [&](TfrmListadoCuentas* w) {
                accion(w);
                // If `accion` left the list open, it is rejected so that `abrir` can return
                // instead of blocking the test.
                if (w->isVisible()) w->reject();
            },
            &visto);
        abrir();
        return visto;
    }

    // Runs the account window; `accion` gets it and should close it.
    bool enCuenta(const std::function<void()>& abrir, const std::function<void(TfrmCuentaConta*)>& accion)
    {
        // Same pattern as `enLista`, for the account window.
        bool visto = false;
        prueba::alAparecer<TfrmCuentaConta>(
            [&](TfrmCuentaConta* w) {
                accion(w);
                // A window `accion` left open is closed through its cancel button. The queued "Sí"
                // answers the cancel question (`kCancelar`), so nothing is saved.
                if (w->isVisible()) {
                    prueba::Respuestas r({mrSi});
                    w->boton(QStringLiteral("bcancel"))->trigger();
                }
            },
            &visto);
        abrir();
        return visto;
    }

private slots:
    void init()
    {
        // A new database per test, so deletes and inserts in one test never leak into the next.
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
        // Seeds the 11 `Plan` rows on top of the 4 accounts the office starts with, 15 in all.
        // This is why the full-list checks expect `std::size(Plan) + 4`.
        for (const Cuenta& c : Plan)
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIRPF, TIPOIRPF) VALUES (:C, :D, :P, :T)",
                         {{"C", c.cuenta}, {"D", QString::fromUtf8(c.descripcion)}, {"P", c.irpf},
                          {"T", c.tipo ? QVariant(c.tipo) : QVariant()}});
    }
    // Resetting drops the test database created in `init`.
    void cleanup() { m_bd.reset(); }

    // ---------------------------------------------------------------- the pickers

    void rangoYTecla_data()
    {
        // The columns are: `tecla`, the key that opened the picker; `desde` and `hasta`, the
        // range; `preset`, the text expected in the code search box; and `lista`, the codes
        // expected to be listed.
        QTest::addColumn<QChar>("tecla");
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hasta");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("lista");
        // The range 430–472 with '4' lists 430-1, 430-2, 470-1 and 472-21. 475-x falls above
        // `hasta` and is not listed.
        QTest::newRow("digito") << QChar('4') << "430-0000000" << "472-9999999" << "4"
                                << QStringList{"430-0000001", "430-0000002", "470-0000001", "472-0000021"};
        // The range 400–599 holds both 4xx and 5xx accounts. The digit '5' narrows it to the three
        // 57x ones.
        QTest::newRow("digito que acota") << QChar('5') << "400-0000000" << "599-9999999" << "5"
                                          << QStringList{"570-0000001", "572-0000001", "572-0000002"};
        // A letter (or any key but a digit) opens the whole range.
        QTest::newRow("letra") << QChar('x') << "570-0000000" << "572-9999999" << ""
                               << QStringList{"570-0000001", "572-0000001", "572-0000002"};
        // Both ends of the range are listed: 475-0000001 and 475-0000003 are themselves `desde`
        // and `hasta`.
        QTest::newRow("limites incluidos") << QChar('a') << "475-0000001" << "475-0000003" << ""
                                           << QStringList{"475-0000001", "475-0000002", "475-0000003"};
        // No code in 430–472 starts with 9, so the list is empty. Return still accepts it and
        // hands back an empty account (see the check on `cuenta`).
        QTest::newRow("digito fuera del rango") << QChar('9') << "430-0000000" << "472-9999999" << "9" << QStringList{};
    }

    // Pressing Return on the code box accepts the current row, which `ultimo` has moved to the
    // last row. That is why the returned account must equal `lista.last()`.
    void rangoYTecla()
    {
        QFETCH(QChar, tecla);
        QFETCH(QString, desde);
        QFETCH(QString, hasta);
        QFETCH(QString, preset);
        QFETCH(QStringList, lista);
        QString titulo, buscado;
        QStringList listada;
        bool foco = false, caretAlFinal = false;
        QChar key = tecla;
        // Starts as a non-empty text, so the check proves the picker overwrites it, with an empty
        // string when the list is empty.
        QString cuenta = "sin tocar";
        bool acepta = false;
        QVERIFY(enLista([&] { SeleccionaCuenta(key, desde, hasta, cuenta, acepta); },
                        [&](TfrmListadoCuentas* w) {
                            titulo = w->windowTitle();
                            buscado = w->bCuenta()->text();
                            foco = w->focusWidget() == w->bCuenta();
                            // The caret must sit after the preset digit so that further typing
                            // extends the code rather than going before it.
                            caretAlFinal = w->bCuenta()->cursorPosition() == buscado.size();
                            listada = codigos(w->qryDatos);
                            w->qryDatos->ultimo();
                            QTest::keyClick(w->bCuenta(), Qt::Key_Return);
                        }));
        QCOMPARE(titulo, "Cuentas entre " + desde + " y " + hasta);
        QCOMPARE(buscado, preset);
        QVERIFY(foco);
        QVERIFY(caretAlFinal);
        QCOMPARE(listada, lista);
        QVERIFY(acepta);
        // For the empty case, the accepted result is an empty QString.
        QCOMPARE(cuenta, lista.isEmpty() ? QString() : lista.last());
        // After the picker closes, `key` holds `TeclaRetroceso` instead of the key that opened it.
        QCOMPARE(key, TeclaRetroceso);
    }

    // `acepta` is the accept flag expected for each way of closing: Escape and Cancel give false,
    // and the other three give true.
    void cerrar_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("acepta");
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("cancelar") << "cancelar" << false;
        QTest::newRow("intro en nombre") << "intro" << true;
        QTest::newRow("aceptar") << "aceptar" << true;
        QTest::newRow("doble clic") << "dobleclic" << true;
    }

    // Whichever way it closes, the picker hands back the current row.
    void cerrar()
    {
        QFETCH(QString, como);
        QFETCH(bool, acepta);
        // With '5' on the whole chart the list is 570-0000001, 572-0000001 and 572-0000002. Row 1
        // is therefore 572-0000001, the account expected back in every case.
        QChar key = '5';
        QString cuenta;
        // Starts as the opposite of the expected flag, so the comparison proves the picker wrote
        // it.
        bool aceptada = !acepta;
        QVERIFY(enLista([&] { SeleccionaCuentaTodas(key, cuenta, aceptada); },
                        [&](TfrmListadoCuentas* w) {
                            w->qryDatos->irAFila(1);
                            if (como == "escape") QTest::keyClick(w, Qt::Key_Escape);
                            else if (como == "cancelar") w->btnCancelar()->click();
                            else if (como == "intro") QTest::keyClick(w->edC(), Qt::Key_Return);
                            else if (como == "aceptar") w->btnAceptar()->click();
                            else {
                                RejillaDatos* g = w->grDatos();
                                // Column 1 of row 1 is double-clicked. It is the row already made
                                // current, so the result matches the other ways of closing.
                                const QRect r = g->visualRect(g->model()->index(1, 1));
                                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
                            }
                        }));
        QCOMPARE(aceptada, acepta);
        QCOMPARE(cuenta, QStringLiteral("572-0000001"));
        QCOMPARE(key, TeclaRetroceso);
    }

    void busquedas()
    {
        QStringList porNombre, porCodigo, conComilla, comodin, minusculas;
        QString escrito;
        // Opening with `TeclaRetroceso` leaves both search boxes empty, listing the whole chart.
        QChar key = TeclaRetroceso;
        QString cuenta;
        bool acepta = false;
        QVERIFY(enLista([&] { SeleccionaCuentaTodas(key, cuenta, acepta); },
                        [&](TfrmListadoCuentas* w) {
                            // The box writes capitals; the name is matched from its start, as stored.
                            teclear(w->edC(), "ban");
                            // The box turns "ban" into "BAN". "Banco Popular" is stored in mixed
                            // case and is not matched, so only 572-0000001 is found.
                            escrito = w->edC()->text();
                            porNombre = codigos(w->qryDatos);
                            // The code search replaces the name search, which stays in its box.
                            teclear(w->bCuenta(), "57");
                            porCodigo = codigos(w->qryDatos);
                            // The quote in "O'B" must reach the query as text. Only 430-0000002
                            // matches.
                            teclear(w->edC(), "o'b");
                            conComilla = codigos(w->qryDatos);
                            // '%' is a character like any other, not a wildcard.
                            teclear(w->edC(), "C%J");
                            comodin = codigos(w->qryDatos);
                            // An emptied box lists the whole range again.
                            teclear(w->edC(), "");
                            minusculas = codigos(w->qryDatos);
                        }));
        QCOMPARE(escrito, QStringLiteral("BAN"));
        QCOMPARE(porNombre, QStringList{"572-0000001"});
        QCOMPARE(porCodigo, (QStringList{"570-0000001", "572-0000001", "572-0000002"}));
        QCOMPARE(conComilla, QStringList{"430-0000002"});
        QCOMPARE(comodin, QStringList{});
        // 11 seeded accounts plus the 4 the office starts with.
        QCOMPARE(minusculas.size(), int(std::size(Plan)) + 4);
        // No close button was used, so `enLista` rejects the list and nothing is accepted.
        QVERIFY(!acepta);
    }

    // `ventas` picks which picker runs.
    void retenciones_data()
    {
        QTest::addColumn<bool>("ventas");
        QTest::addColumn<QStringList>("lista");
        // Only accounts with a percentage other than 0 and the type asked for.
        QTest::newRow("ventas") << true << QStringList{"475-0000001"};
        // 475-0000002 (Profesionales, 15) is the only match. 470-0000001 (Nominas) has a NULL
        // percentage, and the Ventas accounts are of the other type.
        QTest::newRow("otras") << false << QStringList{"475-0000002"};
    }

    void retenciones()
    {
        QFETCH(bool, ventas);
        QFETCH(QStringList, lista);
        // Both pickers share the `Picker` signature, so one test body drives either of them.
        const Picker picker = ventas ? &SeleccionaCuentaIrpfVentas : &SeleccionaCuentaIrpfOtras;
        QStringList listada;
        QChar key = '4';
        QString cuenta;
        bool acepta = false;
        QVERIFY(enLista([&] { picker(key, cuenta, acepta); },
                        [&](TfrmListadoCuentas* w) {
                            listada = codigos(w->qryDatos);
                            // Accepts with the first row current, so the result must be
                            // `lista.first()`.
                            w->btnAceptar()->click();
                        }));
        QCOMPARE(listada, lista);
        QVERIFY(acepta);
        QCOMPARE(cuenta, lista.first());
    }

    // An account box with the picker: the key typed goes to the picker's search, never into the
    // box; a cancelled picker leaves the box as it was.
    void cajaDeCuenta()
    {
        EditorCuenta caja;
        // The selector covers 400–499.
        caja.setSelector(SelectorCuenta("400-0000000", "499-9999999"));
        // The starting value, 572-0000001, lies outside that range. This makes it visible that a
        // cancelled picker leaves the box untouched.
        caja.setCuenta("572-0000001");
        caja.show();
        QStringList editadas;
        // Records each `cuentaEditada` emission, to count how often the box reports an edit.
        connect(&caja, &EditorCuenta::cuentaEditada, this, [&](const QString& c) { editadas << c; });

        QString buscado;
        // The digit opens the picker with "4" already in its code search. Escape closes it with no
        // change and no signal.
        QVERIFY(enLista([&] { QTest::keyClick(&caja, '4'); },
                        [&](TfrmListadoCuentas* w) {
                            buscado = w->bCuenta()->text();
                            QTest::keyClick(w, Qt::Key_Escape);
                        }));
        QCOMPARE(buscado, QStringLiteral("4"));
        QCOMPARE(caja.cuenta(), QStringLiteral("572-0000001"));
        QCOMPARE(editadas, QStringList{});

        // A letter opens the picker with an empty search over 400–499. Row 1 there is 430-0000002,
        // which the box takes and reports exactly once.
        QVERIFY(enLista([&] { QTest::keyClick(&caja, 'p'); },
                        [&](TfrmListadoCuentas* w) {
                            buscado = w->bCuenta()->text();
                            w->qryDatos->irAFila(1);
                            w->btnAceptar()->click();
                        }));
        QCOMPARE(buscado, QString());
        QCOMPARE(caja.cuenta(), QStringLiteral("430-0000002"));
        QCOMPARE(editadas, QStringList{"430-0000002"});
    }

    void cuentasContablesDelMenu()
    {
        QString titulo, buscado;
        int filas = 0;
        // The menu entry opens the whole chart with an empty search and this title.
        QVERIFY(enLista([] { MostrarCuentasContables(); },
                        [&](TfrmListadoCuentas* w) {
                            titulo = w->windowTitle();
                            buscado = w->bCuenta()->text();
                            filas = codigos(w->qryDatos).size();
                            QTest::keyClick(w, Qt::Key_Escape);
                        }));
        QCOMPARE(titulo, QStringLiteral("Cuentas Contables"));
        QCOMPARE(buscado, QString());
        QCOMPARE(filas, int(std::size(Plan)) + 4);
    }

    // ---------------------------------------------------------------- deleting from the list

    void borrar_data()
    {
        // `linea` is the SQL run before the picker, with `:C` bound to the account. `respuesta`
        // answers the delete question. `mensajes` are the texts expected in order, and `borrada`
        // says whether the row must be gone.
        QTest::addColumn<QString>("cuenta");
        QTest::addColumn<QString>("linea");
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<bool>("borrada");
        // An account with no journal lines and no users is deleted once the question is answered
        // "Sí".
        QTest::newRow("sin apuntes") << "700-0000001" << "" << int(mrSi) << QStringList{kBorrar} << true;
        // "No" keeps the account, and only the question is shown.
        QTest::newRow("no confirmada") << "700-0000001" << "" << int(mrNo) << QStringList{kBorrar} << false;
        // Used only as the counter-account of a VAT line.
        QTest::newRow("contrapartida")
            << "430-0000001"
            << "INSERT INTO DIARIO (CODIGO, ASIENTO, CUENTA_DEBE, CUENTA_CONTRAPARTIDA, EJERCICIO_CONTABLE, ASIENTODIRECTO, TIPO) "
               "VALUES (1, 1, '472-0000021', :C, 2024, 'S', 'C')"
            << int(mrSi) << QStringList{kBorrar, kEnDiario} << false;
        // The account appears only on the credit side of one journal line.
        QTest::newRow("haber") << "572-0000001"
                               << "INSERT INTO DIARIO (CODIGO, ASIENTO, CUENTA_HABER, EJERCICIO_CONTABLE, ASIENTODIRECTO) "
                                  "VALUES (1, 1, :C, 2024, 'S')"
                               << int(mrSi) << QStringList{kBorrar, kEnDiario} << false;
        // Only another year's lines use it.
        QTest::newRow("otro ejercicio") << "700-0000001"
                                        << "INSERT INTO DIARIO_HISTORICO (CODIGO, ASIENTO, CUENTA_HABER, EJERCICIO_CONTABLE, "
                                           "ASIENTODIRECTO) VALUES (1, 1, :C, 2020, 'S')"
                                        << int(mrSi) << QStringList{kBorrar, kEnDiario} << false;
        // Still to be posted to by billing: the refusal names who uses the account. Statements
        // of one row are separated by ";;".
        const auto enUso = [](const char* cuenta, const QString& quien) {
            // Builds the exact refusal text: account code first, then who uses it.
            return QString("No se puede eliminar la cuenta %1 porque la usa %2").arg(cuenta, quien);
        };
        // The doubled quote is SQL escaping. The stored name, and so the message, carries a single
        // quote.
        QTest::newRow("cuenta de un cliente")
            << "430-0000002" << "INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE) VALUES (900, 'O''BRIEN MUÑOZ, SEAN', :C)"
            << int(mrSi) << QStringList{kBorrar, enUso("430-0000002", "el cliente O'BRIEN MUÑOZ, SEAN")} << false;
        // The second account column of a client counts as use too.
        QTest::newRow("provisiones de un cliente")
            << "570-0000001" << "INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE2) VALUES (900, 'ROCA SL', :C)" << int(mrSi)
            << QStringList{kBorrar, enUso("570-0000001", "el cliente ROCA SL")} << false;
        // Two statements: the client first, then the iguala referring to it. The message names the
        // number and year (3/2024) and the client.
        QTest::newRow("iguala")
            << "475-0000001"
            << "INSERT INTO CLIENTES (CODIGO, APEYNOM) VALUES (901, 'ROCA SL');;"
               "INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE, CUENTA_IRPF) VALUES (1, 3, 2024, 901, :C)"
            << int(mrSi) << QStringList{kBorrar, enUso("475-0000001", "la iguala 3/2024 de ROCA SL")} << false;
        // With no WHERE, every row of the billing configuration points at the account.
        QTest::newRow("configuración de facturación")
            << "572-0000001" << "UPDATE IVA_IRPF SET CONTRA_COBROS = :C" << int(mrSi)
            << QStringList{kBorrar, enUso("572-0000001", "la configuración de facturación")} << false;
        // A client whose accounts are others does not keep this one.
        QTest::newRow("cliente con otra cuenta")
            << "430-0000002" << "INSERT INTO CLIENTES (CODIGO, APEYNOM, CUENTACONTABLE) VALUES (900, 'ROCA SL', '430-0000001')"
            << int(mrSi) << QStringList{kBorrar} << true;
    }

    void borrar()
    {
        QFETCH(QString, cuenta);
        QFETCH(QString, linea);
        QFETCH(int, respuesta);
        QFETCH(QStringList, mensajes);
        QFETCH(bool, borrada);
        // Runs each statement of the row with the account bound as C. `SkipEmptyParts` ignores
        // empty pieces, such as those left by a trailing ";;".
        for (const QString& sql : linea.split(";;", Qt::SkipEmptyParts)) dm->ejecutar(sql, {{"C", cuenta}});
        QStringList vistos, antes, despues;
        QString actual;
        QChar key = TeclaRetroceso;
        QString elegida;
        bool acepta = false;
        QVERIFY(enLista([&] { SeleccionaCuentaTodas(key, elegida, acepta); },
                        [&](TfrmListadoCuentas* w) {
                            antes = codigos(w->qryDatos);
                            // Makes the account under test the current row before Borrar is
                            // clicked.
                            w->qryDatos->localizar("CUENTA", cuenta);
                            prueba::Respuestas r({respuesta});
                            // A refusal is a second message after the confirmation, and it needs
                            // its own answer.
                            if (mensajes.size() > 1) r << mrOk;
                            w->btnBorrar()->click();
                            vistos = r.textos();
                            despues = codigos(w->qryDatos);
                            // After a refused or declined delete, the list must still stand on
                            // that account.
                            actual = w->cuentaActual();
                        }));
        QCOMPARE(vistos, mensajes);
        QStringList esperada = antes;
        // A successful delete removes just that code and leaves the order of the rest unchanged.
        if (borrada) esperada.removeOne(cuenta);
        QCOMPARE(despues, esperada);
        if (!borrada) QCOMPARE(actual, cuenta);
        // What another workstation sees: the delete is durable at once.
        QCOMPARE(enOtra("SELECT COUNT(*) FROM CONTA_CUENTAS WHERE CUENTA = :C", {{"C", cuenta}}).toInt(), borrada ? 0 : 1);
    }

    void borrarListaVacia()
    {
        QStringList vistos;
        // No code in 400–499 starts with 9, so the list opens empty.
        QChar key = '9';
        QString cuenta = "sin tocar";
        // Both outputs start with values the picker must overwrite.
        bool acepta = true;
        QVERIFY(enLista([&] { SeleccionaCuenta(key, "400-0000000", "499-9999999", cuenta, acepta); },
                        [&](TfrmListadoCuentas* w) {
                            prueba::Respuestas r; // any message fails the test
                            w->btnBorrar()->click();
                            // On an empty list, neither Borrar nor Modificar may show anything.
                            w->btnModificar()->click(); // nothing to modify either
                            vistos = r.textos();
                            w->btnCancelar()->click();
                        }));
        QCOMPARE(vistos, QStringList{});
        // Cancelling hands back an empty account and clears the accept flag.
        QCOMPARE(cuenta, QString());
        QVERIFY(!acepta);
    }

    // ---------------------------------------------------------------- the account window

    // "&Alta" of the list: a withholding account cannot be saved without its type; once saved it
    // is durable and in the list.
    void altaDesdeLaLista()
    {
        QStringList toolbar, mensajes, listaDespues;
        QString titulo;
        bool irpfVisible = false, ivaVisible = true, abiertaTrasRechazo = false, focoEnTipo = false;
        QChar key = TeclaRetroceso;
        QString cuenta;
        bool acepta = false;
        QVERIFY(enLista([&] { SeleccionaCuentaTodas(key, cuenta, acepta); },
                        [&](TfrmListadoCuentas* w) {
                            // Places the list on 430-0000002 so the test can check afterwards that
                            // Alta does not move it.
                            w->qryDatos->localizar("CUENTA", "430-0000002");
                            enCuenta([&] { w->btnAlta()->click(); },
                                     [&](TfrmCuentaConta* c) {
                                         titulo = c->windowTitle();
                                         toolbar = botonesVisibles(c);
                                         // The code is typed without its dash. It is saved as
                                         // 475-0000009, as the list and database checks show.
                                         QTest::keyClicks(c->edCuenta(), "4750000009");
                                         // Once the code is in the 475 group, the IRPF panel shows
                                         // and the VAT panel hides.
                                         irpfVisible = !c->pnIrpf()->isHidden();
                                         ivaVisible = !c->pnIva()->isHidden();
                                         QTest::keyClicks(c->edDescripcion(), "RETENCIONES ALQUILERES");
                                         // A percentage is given but no type, so the first save is
                                         // refused.
                                         teclear(c->edPorcentajeIrpf(), "19");
                                         {
                                             prueba::Respuestas r({mrOk});
                                             // The refusal is answered with OK. The window must
                                             // stay open with focus moved to the type box.
                                             c->boton(QStringLiteral("bpost"))->trigger();
                                             mensajes = r.textos();
                                         }
                                         abiertaTrasRechazo = c->isVisible();
                                         focoEnTipo = c->focusWidget() == c->cbTipo();
                                         // After a type is chosen, the second save asks `kGrabar`.
                                         // With "Sí" the window closes, so `enCuenta` has nothing
                                         // left to cancel.
                                         elegirTipo(c->cbTipo(), "Alquileres");
                                         prueba::Respuestas r({mrSi});
                                         c->boton(QStringLiteral("bpost"))->trigger();
                                         mensajes << r.textos();
                                     });
                            listaDespues = codigos(w->qryDatos);
                            cuenta = w->cuentaActual();
                            w->btnCancelar()->click();
                        }));
        QCOMPARE(titulo, QStringLiteral("Mantenimiento de cuentas contables"));
        QCOMPARE(toolbar, (QStringList{"bpost", "bcancel"}));
        QVERIFY(irpfVisible);
        QVERIFY(!ivaVisible);
        QVERIFY(abiertaTrasRechazo);
        QVERIFY(focoEnTipo);
        QCOMPARE(mensajes, (QStringList{"Debe indicar el tipo de IRPF", kGrabar}));
        QVERIFY(listaDespues.contains("475-0000009"));
        // After the new account is saved, the list still stands on the row it had before.
        QCOMPARE(cuenta, QStringLiteral("430-0000002")); // the list keeps its row
        auto otra = m_bd->segundaConexion();
        const QVariantMap f = otra->primeraFila("SELECT * FROM CONTA_CUENTAS WHERE CUENTA = '475-0000009'");
        otra->desconectar();
        QCOMPARE(f.value("DESCRIPCION").toString(), QStringLiteral("RETENCIONES ALQUILERES"));
        QCOMPARE(f.value("TIPOIRPF").toString(), QStringLiteral("Alquileres"));
        QCOMPARE(f.value("PORCENTAJEIRPF").toDouble(), 19.0);
        // The VAT panel was hidden, and the saved row has a VAT percentage of 0.
        QCOMPARE(f.value("PORCENTAJEIVA").toDouble(), 0.0);
    }

    void validaDatos_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("mensaje");
        // `foco` is the object name of the widget that must hold focus after the refusal.
        QTest::addColumn<QString>("foco");
        QTest::newRow("sin codigo") << "" << "CAJA" << "Debe indicar el número de la cuenta" << "edCuenta";
        QTest::newRow("codigo a medias") << "43012" << "CAJA" << "El número de la cuenta está incompleto" << "edCuenta";
        // A description made only of spaces is refused as missing.
        QTest::newRow("sin descripcion") << "5700000002" << "   " << "Debe indicar la descripción de la cuenta" << "edDescripcion";
        // "4300000001" is 430-0000001, which is already seeded.
        QTest::newRow("ya existe") << "4300000001" << "OTRA" << "La cuenta ya existe" << "edCuenta";
    }

    void validaDatos()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, descripcion);
        QFETCH(QString, mensaje);
        QFETCH(QString, foco);
        QStringList mensajes;
        QString enfocado;
        bool abierta = false;
        // Starts as true so the check proves `AltaCuentaContable` returns false. The window stays
        // open after the refusal, and `enCuenta` then cancels it.
        bool grabada = true;
        // The count is read through `dm`, the same connection the window uses, before and after.
        // Nothing may have been inserted.
        const int antes = dm->escalar("SELECT COUNT(*) FROM CONTA_CUENTAS").toInt();
        QVERIFY(enCuenta([&] { grabada = AltaCuentaContable(); },
                         [&](TfrmCuentaConta* c) {
                             QTest::keyClicks(c->edCuenta(), codigo);
                             QTest::keyClicks(c->edDescripcion(), descripcion);
                             prueba::Respuestas r({mrOk});
                             c->boton(QStringLiteral("bpost"))->trigger();
                             mensajes = r.textos();
                             abierta = c->isVisible();
                             if (QWidget* f = c->focusWidget()) enfocado = f->objectName();
                         }));
        QCOMPARE(mensajes, QStringList{mensaje});
        QVERIFY(abierta);
        QCOMPARE(enfocado, foco);
        QVERIFY(!grabada);
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM CONTA_CUENTAS").toInt(), antes);
    }

    // The window closes whatever the answer to its save or cancel question; "No" to saving saves
    // nothing.
    void cierraTrasLaPregunta_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<int>("respuesta");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<bool>("guardada");
        // Only this row expects the account saved. The other three must leave it out, even though
        // the window closes in every case.
        QTest::newRow("grabar si") << "bpost" << int(mrSi) << kGrabar << true;
        QTest::newRow("grabar no") << "bpost" << int(mrNo) << kGrabar << false;
        QTest::newRow("cancelar si") << "bcancel" << int(mrSi) << kCancelar << false;
        QTest::newRow("cancelar no") << "bcancel" << int(mrNo) << kCancelar << false;
    }

    void cierraTrasLaPregunta()
    {
        QFETCH(QString, boton);
        QFETCH(int, respuesta);
        QFETCH(QString, pregunta);
        QFETCH(bool, guardada);
        QStringList mensajes;
        bool abierta = true;
        // Starts as the opposite of the expected result, so the comparison proves
        // `AltaCuentaContable` returned it.
        bool grabada = !guardada;
        QVERIFY(enCuenta([&] { grabada = AltaCuentaContable(); },
                         [&](TfrmCuentaConta* c) {
                             // 570-0000002 is not seeded, so the save meets no validation error
                             // and only the question appears.
                             QTest::keyClicks(c->edCuenta(), "5700000002");
                             QTest::keyClicks(c->edDescripcion(), "CAJA 2");
                             prueba::Respuestas r({respuesta});
                             c->boton(boton)->trigger();
                             mensajes = r.textos();
                             abierta = c->isVisible();
                         }));
        QCOMPARE(mensajes, QStringList{pregunta});
        QVERIFY(!abierta);
        QCOMPARE(grabada, guardada);
        QCOMPARE(enOtra("SELECT COUNT(*) FROM CONTA_CUENTAS WHERE CUENTA = '570-0000002'").toInt(), guardada ? 1 : 0);
    }

    void modificar()
    {
        bool codigoActivo = true, ivaVisible = false, irpfVisible = true;
        QString codigo;
        bool grabada = false;
        // Opens an existing account for editing.
        QVERIFY(enCuenta([&] { grabada = ModificaCuentaContable("472-0000021"); },
                         [&](TfrmCuentaConta* c) {
                             // In this mode the code box is disabled. A 472 account shows the VAT
                             // panel and hides the IRPF one.
                             codigoActivo = c->edCuenta()->isEnabled();
                             codigo = c->edCuenta()->cuenta();
                             ivaVisible = !c->pnIva()->isHidden();
                             irpfVisible = !c->pnIrpf()->isHidden();
                             teclear(c->edDescripcion(), "H.P. IVA SOPORTADO REC.");
                             teclear(c->edPorcentajeIva(), "21");
                             // Typed with a comma, it is stored as 5.2, as the check on REC_EQUI
                             // shows.
                             teclear(c->edRecEqui(), "5,2");
                             prueba::Respuestas r({mrSi});
                             c->boton(QStringLiteral("bpost"))->trigger();
                         }));
        QVERIFY(!codigoActivo);
        QCOMPARE(codigo, QStringLiteral("472-0000021"));
        QVERIFY(ivaVisible);
        QVERIFY(!irpfVisible);
        QVERIFY(grabada);
        auto otra = m_bd->segundaConexion();
        const QVariantMap f = otra->primeraFila("SELECT * FROM CONTA_CUENTAS WHERE CUENTA = '472-0000021'");
        otra->desconectar();
        QCOMPARE(f.value("DESCRIPCION").toString(), QStringLiteral("H.P. IVA SOPORTADO REC."));
        QCOMPARE(f.value("PORCENTAJEIVA").toDouble(), 21.0);
        QCOMPARE(f.value("REC_EQUI").toDouble(), 5.2);

        // An account that is not there opens no window.
        bool visto = false;
        // The watcher is given 500 here, and the test waits 600 afterwards before checking that no
        // window was seen.
        prueba::alAparecer<TfrmCuentaConta>([](TfrmCuentaConta* c) { c->reject(); }, &visto, 500);
        // An unknown account makes `ModificaCuentaContable` return false.
        QVERIFY(!ModificaCuentaContable("999-0000001"));
        QTest::qWait(600);
        QVERIFY(!visto);
    }

    void poblacion()
    {
        // Registers a municipality chooser that fills in MADRID and ALCALÁ DE HENARES and returns
        // true. Clicking `bMunicipio` then gets these fixed values.
        registrarSeleccionarMunicipio([](QString& provincia, QString& municipio, QString&, QWidget*) {
            provincia = "MADRID";
            municipio = "ALCALÁ DE HENARES";
            return true;
        });
        QString pob, provincia;
        bool focoEnCp = false;
        // The result of `AltaCuentaContable` is not checked here. `enCuenta` cancels the window
        // afterwards.
        QVERIFY(enCuenta([&] { AltaCuentaContable(); },
                         [&](TfrmCuentaConta* c) {
                             // The chosen values fill the municipality and province boxes, and
                             // focus moves to the postal code.
                             c->bMunicipio()->click();
                             pob = c->edMunicipio()->text();
                             provincia = c->edProvincia()->text();
                             focoEnCp = c->focusWidget() == c->edCP();
                         }));
        // Unregisters the chooser so later tests do not inherit it.
        registrarSeleccionarMunicipio(nullptr);
        QCOMPARE(pob, QStringLiteral("ALCALÁ DE HENARES"));
        QCOMPARE(provincia, QStringLiteral("MADRID"));
        QVERIFY(focoEnCp);
    }
};

// Expands to the runner for `TstCuentas`. The `.moc` include below is needed because a `Q_OBJECT`
// class is defined in this `.cpp` file.
PLEITORA_QTEST_MAIN(TstCuentas)
#include "tst_cuentas.moc"
