// The date and amount boxes refuse what they cannot represent exactly, never turning it into
// another value: the refusals as tables (dates that do not exist or are half typed, amounts with
// too many digits or decimals, misplaced separators, signs, empty boxes), the message and the
// focus kept when the box is left, and a record window that saves nothing while a box refuses.
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/bases/frmhijos.h"
#include "core/bases/politicaregistro.h"
#include "core/dataset/editores.h"
#include "core/dataset/enlazador.h"
#include "core/dataset/rejilladatos.h"
#include "core/util/formato.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// What the user types, key by key: into the emptied box, or over what it shows from a position.
void teclear(QLineEdit* e, const QString& texto, int desde = -1)
{
    e->setFocus();
    if (desde < 0) e->clear();
    else e->setCursorPosition(desde);
    for (const QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClick(e, c.toLatin1());
            continue;
        }
        QKeyEvent pulsada(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &pulsada);
    }
}

class TfrmFichasPrueba : public TfrmHijoM {
public:
    TfrmFichasPrueba()
    {
        setObjectName(QStringLiteral("frmFichasPrueba"));
        edFecha = new EditorFecha(panel());
        edImporte = new EditorImporte(panel());
        edNombre = new QLineEdit(panel());
        auto* capa = new QVBoxLayout(panel());
        capa->addWidget(edFecha);
        capa->addWidget(edImporte);
        capa->addWidget(edNombre);
        qryDatos->setSql(QStringLiteral("SELECT * FROM FICHAS_E ORDER BY CODIGO"));
        qryDatos->setTablaActualizacion(QStringLiteral("FICHAS_E"));
        auto* e = new Enlazador(qryDatos, this);
        e->enlazar(edFecha, QStringLiteral("FECHA"));
        e->enlazar(edImporte, QStringLiteral("IMPORTE"));
        qryDatos->abrir();
    }
    EditorFecha* edFecha;
    EditorImporte* edImporte;
    QLineEdit* edNombre;
};


// A dialog of its own that writes its date and amount to FICHAS_E with "&Aceptar" (the default
// button), its menu item "Grabar" (a pop-up menu of the dialog) and the key F9: made as any
// dialog of the program is, with nothing of its own against refused boxes. The boxes sit on the
// first of two tab pages, a note box below them.
class DialogoPrueba : public QDialog {
public:
    DialogoPrueba()
    {
        auto* pestanas = new QTabWidget(this);
        auto* pagina = new QWidget;
        auto* capaPagina = new QVBoxLayout(pagina);
        edFecha = new EditorFecha(pagina);
        edImporte = new EditorImporte(pagina);
        auto* rotulo = new QLabel(QStringLiteral("&Nota"), this);
        edNota = new QLineEdit(this);
        rotulo->setBuddy(edNota);
        capaPagina->addWidget(edFecha);
        capaPagina->addWidget(edImporte);
        pestanas->addTab(pagina, QStringLiteral("Datos"));
        pestanas->addTab(new QWidget, QStringLiteral("Otros"));
        aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
        aceptar->setDefault(true);
        cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
        menu = new QMenu(this);
        grabar = menu->addAction(QStringLiteral("Grabar"));
        auto* atajo = new QShortcut(QKeySequence(Qt::Key_F9), this);
        auto* capa = new QVBoxLayout(this);
        capa->addWidget(pestanas);
        capa->addWidget(rotulo);
        capa->addWidget(edNota);
        capa->addWidget(aceptar);
        capa->addWidget(cancelar);
        connect(aceptar, &QPushButton::clicked, this, &DialogoPrueba::escribir);
        connect(grabar, &QAction::triggered, this, &DialogoPrueba::escribir);
        connect(atajo, &QShortcut::activated, this, &DialogoPrueba::escribir);
        connect(cancelar, &QPushButton::clicked, this, [this] { ++cancelado; });
    }
    void escribir()
    {
        dm->ejecutar("INSERT INTO FICHAS_E (CODIGO, FECHA, IMPORTE) VALUES ((SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM FICHAS_E), :F, :I)",
                     {{"F", edFecha->fecha()}, {"I", QVariant::fromValue(edImporte->importe())}});
    }
    EditorFecha* edFecha;
    EditorImporte* edImporte;
    QLineEdit* edNota;
    QPushButton* aceptar;
    QPushButton* cancelar;
    QMenu* menu;
    QAction* grabar;
    int cancelado = 0;
};

// Each way a user fires a dialog's command.
enum class Forma { Clic, Mnemonico, Intro, IntroEnOtroCampo, Atajo, Menu, TeclaEspacio };

void disparar(DialogoPrueba& d, QLineEdit* caja, Forma forma)
{
    switch (forma) {
    case Forma::Clic: // press and release at once, as a fast click or a touch screen sends them
        QTest::mouseClick(d.aceptar, Qt::LeftButton);
        break;
    case Forma::Mnemonico:
        QTest::keyClick(caja, Qt::Key_A, Qt::AltModifier);
        break;
    case Forma::Intro:
        QTest::keyClick(caja, Qt::Key_Return);
        break;
    case Forma::IntroEnOtroCampo: {
        // The focus already elsewhere (the box left without its message, the window put aside).
        d.edNota->setFocus(Qt::ActiveWindowFocusReason);
        QTest::keyClick(d.edNota, Qt::Key_Return);
        break;
    }
    case Forma::Atajo:
        QTest::keyClick(caja, Qt::Key_F9);
        break;
    case Forma::Menu:
        d.menu->popup(d.mapToGlobal(QPoint(5, 5)));
        QTest::mouseClick(d.menu, Qt::LeftButton, {}, d.menu->actionGeometry(d.grabar).center());
        break;
    case Forma::TeclaEspacio:
        d.aceptar->setFocus(Qt::ActiveWindowFocusReason);
        QTest::keyClick(d.aceptar, Qt::Key_Space);
        break;
    }
}

int filasEscritas() { return dm->escalar("SELECT COUNT(*) FROM FICHAS_E").toInt(); }

} // namespace

class TestEditores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR")); }

    void fechas_data()
    {
        QTest::addColumn<QString>("inicial");   // dd/MM/yyyy shown before ("" : empty box)
        QTest::addColumn<QString>("tecleado");  // digits typed from the start of the box
        QTest::addColumn<QString>("texto");     // what the box shows afterwards
        QTest::addColumn<QString>("motivo");    // the refusal ("" : accepted)
        QTest::newRow("31022024 sobre 15/01/2024") << "15/01/2024" << "31022024" << "31/02/2024"
                                                   << "La fecha 31/02/2024 no existe: escriba una fecha válida (dd/mm/aaaa).";
        QTest::newRow("29 de febrero de un año no bisiesto") << "" << "29022023" << "29/02/2023"
                                                             << "La fecha 29/02/2023 no existe: escriba una fecha válida (dd/mm/aaaa).";
        QTest::newRow("29 de febrero bisiesto") << "" << "29022024" << "29/02/2024" << "";
        QTest::newRow("mes 13") << "01/01/2024" << "15132024" << "15/13/2024"
                                << "La fecha 15/13/2024 no existe: escriba una fecha válida (dd/mm/aaaa).";
        QTest::newRow("a medio escribir") << "" << "3101" << "31/01/____"
                                          << "La fecha 31/01/____ está incompleta: escriba el día, el mes y el año (dd/mm/aaaa).";
        QTest::newRow("vacía") << "" << "" << "__/__/____" << "";
        QTest::newRow("sobre otra, válida") << "15/01/2024" << "28022024" << "28/02/2024" << "";
    }
    void fechas()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, tecleado);
        QFETCH(QString, texto);
        QFETCH(QString, motivo);
        EditorFecha e;
        e.setFecha(QDate::fromString(inicial, "dd/MM/yyyy"));
        QList<QDate> editadas;
        connect(&e, &EditorFecha::fechaEditada, this, [&](const QDate& d) { editadas << d; });
        e.show();
        teclear(&e, tecleado, 0);
        QCOMPARE(e.displayText(), texto);
        QCOMPARE(e.valida(), motivo.isEmpty());
        QCOMPARE(e.motivo(), motivo);
        if (motivo.isEmpty()) {
            if (!tecleado.isEmpty()) QCOMPARE(e.fecha(), QDate::fromString(texto, "dd/MM/yyyy"));
            prueba::Respuestas r;
            QVERIFY(e.comprobar());
            return;
        }
        // Never read as a date: nothing reads 31/02 as 31/01.
        QVERIFY(!e.fecha().isValid());
        if (!editadas.isEmpty()) QVERIFY(editadas.last() != QDate::fromString(texto, "dd/MM/yyyy"));
        prueba::Respuestas r({mrOk});
        QVERIFY(!e.comprobar());
        QCOMPARE(r.textos(), QStringList{motivo});
        QCOMPARE(e.displayText(), texto); // left as typed, for the user to put right
    }

    void importes_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("valor");   // the amount read ("" : refused)
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("antes");   // the other amount the box used to make of it
        QTest::newRow("demasiadas cifras") << "1234567890123456,78" << ""
                                           << "El importe 1234567890123456,78 tiene demasiadas cifras: como máximo 13 enteras y 2 decimales."
                                           << "12345678901234";
        QTest::newRow("las cifras justas") << "9999999999999,99" << "9999999999999.99" << "" << "";
        QTest::newRow("dos comas") << "12,34,56" << ""
                                   << "El importe 12,34,56 no es válido: los separadores están mal colocados (escriba, por ejemplo, 1.234,56)."
                                   << "123456";
        QTest::newRow("puntos de millar mal puestos") << "12.34.56" << ""
                                                      << "El importe 12.34.56 no es válido: los separadores están mal colocados (escriba, por ejemplo, 1.234,56)." << "";
        QTest::newRow("millar tras la coma") << "1,234.5" << ""
                                             << "El importe 1,234.5 no es válido: los separadores están mal colocados (escriba, por ejemplo, 1.234,56)." << "";
        QTest::newRow("con millares") << "1.234.567,89" << "1234567.89" << "" << "";
        QTest::newRow("tres decimales") << "12,345" << "" << "El importe 12,345 tiene más de 2 decimales." << "";
        QTest::newRow("punto del teclado numérico") << "12.5" << "12.5" << "" << "";
        QTest::newRow("un punto que agrupa millares") << "1.234" << "1234" << "" << "";
        QTest::newRow("negativo") << "-1.234,56" << "-1234.56" << "" << "";
        QTest::newRow("signo en medio") << "12-3" << "" << "El importe 12-3 no es válido." << "";
        QTest::newRow("dos signos") << "--5" << "" << "El importe --5 no es válido." << "";
        QTest::newRow("con el símbolo") << "12,50 €" << "12.5" << "" << "";
        QTest::newRow("vacío") << "" << "0" << "" << "";
    }
    void importes()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, valor);
        QFETCH(QString, motivo);
        QFETCH(QString, antes);
        EditorImporte e;
        QList<Currency> editados;
        connect(&e, &EditorImporte::importeEditado, this, [&](Currency c) { editados << c; });
        e.show();
        teclear(&e, tecleado);
        QCOMPARE(e.valido(), !valor.isEmpty());
        QCOMPARE(e.motivo(), motivo);
        // The program's own reading of amounts refuses the same.
        QString porque;
        QCOMPARE(leerImporteExacto(tecleado, -1, &porque).has_value(), !valor.isEmpty());
        QCOMPARE(porque, motivo);
        if (!valor.isEmpty()) {
            QCOMPARE(e.importe(), Currency::deTexto(valor));
            prueba::Respuestas r;
            QVERIFY(e.comprobar());
            return;
        }
        // Never another amount: what was told on the way is what the user had typed so far.
        if (!antes.isEmpty()) QVERIFY(!editados.contains(Currency::deTexto(antes)));
        prueba::Respuestas r({mrOk});
        QVERIFY(!e.comprobar());
        QCOMPARE(r.textos(), QStringList{motivo});
        QCOMPARE(e.text(), tecleado); // left as typed
    }

    // Leaving a box that refuses: its message, and the focus back in it; in a window and in a
    // modal dialog (a modal record window) alike.
    void alSalirSeAvisaYConservaElFoco_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("ventana") << false;
        QTest::newRow("diálogo modal") << true;
    }
    void alSalirSeAvisaYConservaElFoco()
    {
        QFETCH(bool, modal);
        QDialog w;
        w.setModal(modal);
        auto* fecha = new EditorFecha(&w);
        auto* importe = new EditorImporte(&w);
        auto* otro = new QLineEdit(&w);
        auto* capa = new QVBoxLayout(&w);
        capa->addWidget(fecha);
        capa->addWidget(importe);
        capa->addWidget(otro);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (QLineEdit* caja : {static_cast<QLineEdit*>(fecha), static_cast<QLineEdit*>(importe)}) {
            const QString texto = caja == fecha ? QStringLiteral("31022024") : QStringLiteral("12,34,56");
            teclear(caja, texto, caja == fecha ? 0 : -1);
            prueba::Respuestas r({mrOk});
            otro->setFocus();
            QTRY_COMPARE(r.mostrados().size(), 1);
            QTRY_COMPARE(QApplication::focusWidget(), caja);
            QVERIFY(caja == fecha ? !fecha->valida() : !importe->valido());
            caja->clear();
        }
    }

    // Whichever way a dialog's command is fired while a box refuses what was typed, the box
    // tells why, keeps the focus, and nothing is written; with what it can hold, the same way
    // writes exactly that (so every way really reaches the command).
    void ningunaOrdenUsaLoQueUnaCajaRechaza_data()
    {
        QTest::addColumn<int>("forma");
        QTest::addColumn<bool>("esFecha");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("mensaje");
        const QList<std::pair<const char*, Forma>> formas = {
            {"clic", Forma::Clic}, {"Alt+A", Forma::Mnemonico}, {"Intro", Forma::Intro},
            {"Intro en otro campo", Forma::IntroEnOtroCampo}, {"F9", Forma::Atajo}, {"menú", Forma::Menu},
            {"espacio en el botón", Forma::TeclaEspacio}};
        const QString separadores = QStringLiteral("no es válido: los separadores están mal colocados (escriba, por ejemplo, 1.234,56).");
        const QList<std::tuple<bool, QString, QString>> textos = {
            {false, "1,234.56", "El importe 1,234.56 " + separadores},
            {false, "12,505", "El importe 12,505 tiene más de 2 decimales."},
            {false, "2.50,00", "El importe 2.50,00 " + separadores},
            {false, "20,,00", "El importe 20,,00 " + separadores},
            {false, "12,345", "El importe 12,345 tiene más de 2 decimales."},
            {true, "31/02/2027", "La fecha 31/02/2027 no existe: escriba una fecha válida (dd/mm/aaaa)."},
            {true, "00/00/0000", "La fecha 00/00/0000 no existe: escriba una fecha válida (dd/mm/aaaa)."},
            {true, "3101", "La fecha 31/01/____ está incompleta: escriba el día, el mes y el año (dd/mm/aaaa)."},
        };
        for (const auto& [nombre, forma] : formas)
            for (const auto& [esFecha, tecleado, mensaje] : textos)
                QTest::addRow("%s %s", nombre, qPrintable(tecleado)) << int(forma) << esFecha << tecleado << mensaje;
    }
    void ningunaOrdenUsaLoQueUnaCajaRechaza()
    {
        QFETCH(int, forma);
        QFETCH(bool, esFecha);
        QFETCH(QString, tecleado);
        QFETCH(QString, mensaje);
        prueba::BaseDatosPrueba bd;
        dm->ejecutar("CREATE TABLE FICHAS_E (CODIGO INTEGER NOT NULL PRIMARY KEY, FECHA DATE, IMPORTE DOUBLE PRECISION)");
        DialogoPrueba d;
        d.edFecha->setFecha(QDate(2027, 1, 15));
        d.edImporte->setImporte(Currency::deTexto("10"));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QLineEdit* caja = esFecha ? static_cast<QLineEdit*>(d.edFecha) : d.edImporte;
        caja->setFocus();
        caja->clear();
        QTest::keyClicks(caja, tecleado);
        // Where the box stands when the command comes: Enter elsewhere finds it on another page.
        if (Forma(forma) == Forma::IntroEnOtroCampo) d.findChild<QTabWidget*>()->setCurrentIndex(1);
        {
            prueba::Respuestas r({mrOk});
            disparar(d, caja, Forma(forma));
            QCOMPARE(r.textos(), QStringList{mensaje});
        }
        QCOMPARE(d.focusWidget(), caja);
        QVERIFY(caja->isVisible()); // its page brought forward
        QVERIFY(!d.aceptar->isDown());
        QCOMPARE(d.menu->isVisible(), false);
        QCoreApplication::processEvents();
        QCOMPARE(filasEscritas(), 0);
        QCOMPARE(caja->displayText(), esFecha ? mensaje.section(' ', 2, 2) : tecleado); // left as typed

        // Put right, the same way writes what the box holds.
        caja->setFocus();
        caja->clear();
        QTest::keyClicks(caja, esFecha ? QStringLiteral("28/02/2027") : QStringLiteral("1.234,56"));
        {
            prueba::Respuestas r;
            disparar(d, caja, Forma(forma));
            QTRY_COMPARE(filasEscritas(), 1); // a mnemonic clicks a moment later
        }
        const QVariantMap f = dm->primeraFila("SELECT FECHA, IMPORTE FROM FICHAS_E");
        QCOMPARE(f["FECHA"].toDateTime().date(), esFecha ? QDate(2027, 2, 28) : QDate(2027, 1, 15));
        QCOMPARE(Currency::deDouble(f["IMPORTE"].toDouble()), Currency::deTexto(esFecha ? "10" : "1234.56"));
    }

    // Giving up is no command that writes: "&Cancelar" and Esc go through a refusing box
    // without a word, and a label's mnemonic, or Tab, out of the box is refused at once.
    void cancelarPasaYSalirDeLaCajaNo()
    {
        DialogoPrueba d;
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.edImporte->setFocus();
        d.edImporte->clear();
        QTest::keyClicks(d.edImporte, "2.50,00");
        {
            prueba::Respuestas r({mrOk, mrOk});
            QTest::keyClick(d.edImporte, Qt::Key_Tab);
            QCOMPARE(d.focusWidget(), d.edImporte);
            QTest::keyClick(d.edImporte, Qt::Key_N, Qt::AltModifier);
            QCOMPARE(d.focusWidget(), d.edImporte);
            QCOMPARE(r.mostrados().size(), 2);
        }
        {
            prueba::Respuestas r;
            QTest::mouseClick(d.cancelar, Qt::LeftButton);
            QCOMPARE(d.cancelado, 1);
            QTest::keyClick(d.edImporte, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
        }
    }

    // An amount cell of a grid typed with what it cannot hold: the window's step that writes the
    // cell being typed (its save, its closing) is told why and stops, the cell still open with
    // the text; however else the cell is given up, the row keeps the amount it had.
    void laRejillaNoEscribeUnImporteRechazado()
    {
        prueba::BaseDatosPrueba bd;
        dm->ejecutar("CREATE TABLE FICHAS_E (CODIGO INTEGER NOT NULL PRIMARY KEY, FECHA DATE, IMPORTE DOUBLE PRECISION)");
        dm->ejecutar("INSERT INTO FICHAS_E VALUES (1, '2024-01-15', 10)");
        Consulta q;
        q.setSql("SELECT * FROM FICHAS_E");
        q.setTablaActualizacion("FICHAS_E");
        RejillaDatos r;
        r.setConsulta(&q);
        r.setEditable(true);
        r.setColumnas({{.campo = "CODIGO"}, {.campo = "IMPORTE"}});
        r.show();
        q.abrir();
        const QModelIndex celda = r.model()->index(0, 1);
        r.setCurrentIndex(celda);
        r.edit(celda);
        auto* caja = r.viewport()->findChild<EditorImporte*>();
        QVERIFY(caja);
        caja->selectAll();
        QTest::keyClicks(caja, "2.50,00");
        {
            prueba::Respuestas respuestas({mrOk});
            bool detenido = false;
            try {
                r.confirmarEdicion();
            } catch (const Abortar&) {
                detenido = true;
            }
            QVERIFY(detenido);
            QCOMPARE(respuestas.textos().size(), 1);
        }
        QCOMPARE(r.indexWidget(celda), caja);
        QCOMPARE(caja->text(), QString("2.50,00"));
        // Written by the view all the same (as when the cell loses the focus): nothing of it
        // reaches the row.
        r.itemDelegate()->setModelData(caja, r.model(), celda);
        QCOMPARE(Currency::deDouble(q.valor("IMPORTE").toDouble()), Currency::deTexto("10"));
        QVERIFY(!q.hayCambiosPendientes());
    }

    // A record window saves nothing while a box refuses: the box's message instead of the save
    // question; put right, the row saves with exactly what was typed.
    void laVentanaNoGrabaLoQueUnaCajaRechaza()
    {
        prueba::BaseDatosPrueba bd;
        dm->ejecutar("CREATE TABLE FICHAS_E (CODIGO INTEGER NOT NULL PRIMARY KEY, FECHA DATE, IMPORTE DOUBLE PRECISION)");
        dm->ejecutar("INSERT INTO FICHAS_E VALUES (1, '2024-01-15', 10)");
        TfrmFichasPrueba w;
        w.show();
        teclear(w.edFecha, "31022024", 0);
        QVERIFY(w.qryDatos->editando());
        {
            prueba::Respuestas r({mrOk});
            w.boton(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{w.edFecha->motivo()});
        }
        QVERIFY(w.qryDatos->editando());
        QCOMPARE(dm->escalar("SELECT FECHA FROM FICHAS_E").toDateTime().date(), QDate(2024, 1, 15));
        teclear(w.edFecha, "29022024", 0);
        teclear(w.edImporte, "1234567890123456,78");
        {
            prueba::Respuestas r({mrOk});
            w.boton(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{w.edImporte->motivo()});
        }
        teclear(w.edImporte, "1.234.567,89");
        {
            prueba::Respuestas r({mrSi});
            w.boton(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{textosRegistro::preguntaGrabar()});
        }
        QVERIFY(!w.qryDatos->editando());
        const QVariantMap f = dm->primeraFila("SELECT FECHA, IMPORTE FROM FICHAS_E");
        QCOMPARE(f["FECHA"].toDateTime().date(), QDate(2024, 2, 29));
        QCOMPARE(Currency::deDouble(f["IMPORTE"].toDouble()), Currency::deTexto("1234567.89"));
    }

    // A time box showing 09:00, entered by a click, by Tab, or put to the start with Ctrl+A or
    // Home after a click: what is typed is the whole time, hours then minutes.
    void horas_data()
    {
        QTest::addColumn<QString>("entrada"); // clic, tab, ctrl+a, inicio
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QTime>("hora");
        const QStringList entradas{"clic", "tab", "ctrl+a", "inicio"};
        const QList<std::pair<const char*, QTime>> casos{
            {"1030", QTime(10, 30)}, {"10:30", QTime(10, 30)}, {"10.30", QTime(10, 30)}, {"930", QTime(9, 30)},
            {"9:30", QTime(9, 30)},  {"0930", QTime(9, 30)},  {"8", QTime(8, 0)},        {"2359", QTime(23, 59)},
            {"13", QTime(13, 0)},    {"1:5", QTime(1, 50)},   {"103", QTime(10, 30)},
            {"2430", QTime(23, 0)},  // 24 does not exist: the 4 is not taken, 3 and 0 follow
            {"1075", QTime(10, 50)}, // nor 70 minutes
            {"123456", QTime(12, 34)}, // the time is whole after four digits
        };
        for (const QString& en : entradas)
            for (const auto& [t, h] : casos) QTest::newRow(qPrintable(en + " " + t)) << en << QString(t) << h;
    }
    void horas()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, tecleado);
        QFETCH(QTime, hora);
        QDialog d;
        auto* antes = new QLineEdit(&d);
        auto* caja = new EditorHora(&d);
        auto* capa = new QVBoxLayout(&d);
        capa->addWidget(antes);
        capa->addWidget(caja);
        caja->setTime(QTime(9, 0));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Clicked on the minutes, where the cursor then stands.
        auto* linea = caja->findChild<QLineEdit*>();
        QVERIFY(linea);
        const QPoint minutos(linea->width() * 3 / 4, linea->height() / 2);
        if (entrada == "tab") {
            antes->setFocus();
            QTest::keyClick(antes, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), caja);
        } else {
            QTest::mouseClick(linea, Qt::LeftButton, {}, minutos);
            QCOMPARE(QApplication::focusWidget(), caja);
            QTest::mouseClick(linea, Qt::LeftButton, {}, minutos); // again, in the box already
            if (entrada == "ctrl+a") QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
            if (entrada == "inicio") QTest::keyClick(caja, Qt::Key_Home);
        }
        QTest::keyClicks(caja, tecleado);
        QCOMPARE(caja->time(), hora);
        QCOMPARE(caja->text(), hora.toString("HH:mm"));
    }

    // After the arrows, a digit changes the part of the time the cursor stands in, as usual;
    // Backspace starts the whole time again.
    void horasFlechasYRetroceso()
    {
        QDialog d;
        auto* caja = new EditorHora(&d);
        (new QVBoxLayout(&d))->addWidget(caja);
        caja->setTime(QTime(9, 0));
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        caja->setFocus();
        QTest::keyClicks(caja, "11");
        QTest::keyClick(caja, Qt::Key_Backspace);
        QTest::keyClicks(caja, "1445");
        QCOMPARE(caja->time(), QTime(14, 45));
        caja->setCurrentSection(QDateTimeEdit::HourSection);
        QTest::keyClick(caja, Qt::Key_Up);
        QCOMPARE(caja->time(), QTime(15, 45));
    }

    // A text box of many lines limited to its column takes no more, typed or pasted, wherever
    // the cursor stands; what was there stays.
    void textoDeVariasLineasLimitado()
    {
        QDialog d;
        auto* caja = new QPlainTextEdit(&d);
        (new QVBoxLayout(&d))->addWidget(caja);
        LimitarTexto(caja, 10);
        d.show();
        caja->setFocus();
        QTest::keyClicks(caja, "abcdefghijKLM");
        QCOMPARE(caja->toPlainText(), QString("abcdefghij"));
        caja->moveCursor(QTextCursor::Start);
        QTest::keyClicks(caja, "XY");
        QCOMPARE(caja->toPlainText(), QString("abcdefghij"));
        QTest::keyClick(caja, Qt::Key_Delete);
        QTest::keyClicks(caja, "XY");
        QCOMPARE(caja->toPlainText(), QString("Xbcdefghij"));
        caja->moveCursor(QTextCursor::End);
        caja->insertPlainText("pegado");
        QCOMPARE(caja->toPlainText(), QString("Xbcdefghij"));
    }
};

PLEITORA_QTEST_MAIN(TestEditores)
#include "tst_editores.moc"
