// The billing windows that write amounts and dates, offscreen over a real database: keys typed
// into each date and amount box, then the window's writing command fired each way a user fires
// it (a click whose press and release come together, its mnemonic, Enter in the box), for texts
// the boxes refuse. Each time the box's message shows, the focus stays in the box, the window
// stays open and the database holds exactly what it held before.
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "facturas_prueba.h"
#include "filas_facturacion.h"

#include "billing/cuentasexpediente.h"
#include "billing/dialogoscobro.h"
#include "billing/facturar.h"
#include "billing/fichaiguala.h"
#include "billing/frmaltaremesabancaria.h"
#include "billing/modificaapunte.h"
#include "accounting/altadiario.h"
#include "casefiles/frmaltaactuaciones.h"
#include "core/settings/frmhonorarioshora.h"
#include "core/dataset/editores.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>

namespace {

// The year is read once at start-up, so every case file built here and the window title of the
// entries window share it.
const int kAno = QDate::currentDate().year();

// What the user types, and how the box's refusal begins.
const QList<std::pair<QString, QString>> kImportes = {
    {"1,234.56", "El importe 1,234.56 "}, {"12,505", "El importe 12,505 "}, {"2.50,00", "El importe 2.50,00 "},
    {"20,,00", "El importe 20,,00 "},     {"12,345", "El importe 12,345 "},
};
const QList<std::pair<QString, QString>> kFechas = {
    {"31/02/2027", "La fecha 31/02/2027 no existe"},
    {"00/00/0000", "La fecha 00/00/0000 no existe"},
};

// These are the three ways the writing command is fired. Mnemonico is skipped for a button whose
// text has no '&'.
enum class Forma { Clic, Mnemonico, Intro };
// The second member is used only to name the attempt in failure messages.
const QList<std::pair<Forma, const char*>> kFormas = {{Forma::Clic, "clic"}, {Forma::Mnemonico, "mnemónico"}, {Forma::Intro, "Intro"}};

// The window of a case: made over the rows it needs, shown, with everything but the box filled
// in so that its command would write.
struct Caso {
    // This is also the row name of the data-driven test.
    const char* nombre;
    std::function<QWidget*(QMdiArea*)> abrir;
    QStringList cajas;  // object names of its date and amount boxes
    const char* boton;  // its writing command: a push button, or a record window's toolbar button
    // The row is read once before typing and again after every attempt, and the two QVariantMaps
    // are compared whole.
    const char* escrito; // a SELECT of one row that changes with whatever the command writes
};

// This builds the chart of accounts, a client and case file 7 of the current year with one fee
// entry of 1000. It returns the case file's code, so the three cases that use it start from one
// existing entry.
int expedienteConConceptos()
{
    datos::planContable();
    const int cliente = datos::cliente(QStringLiteral("GARCÍA LÓPEZ, ANA"), QStringLiteral("430-0000001"), QStringLiteral("561-0000001"));
    const int e = datos::expediente(kAno, 7, {cliente});
    datos::concepto(e, "HONORARIOS", "1000", QDate::currentDate(), {}, {}, "Demanda");
    return e;
}

// The list is rebuilt on each call. The data function and the test both index it, so the order
// must be the same both times.
QList<Caso> casos()
{
    // This is shared by the three entry windows. Any added or modified entry changes the count, a
    // sum, the latest date or the description list.
    const char* conceptos = "SELECT COUNT(*), SUM(ENTRADA), SUM(SALIDA), MAX(FECHA), LIST(DESCRIPCION) FROM ESPEDIENTES_CUENTAS";
    return {
        {"conceptos del expediente",
         [](QMdiArea*) -> QWidget* {
             auto* w = new TfrmCuentas(expedienteConConceptos(), QStringLiteral("7"), QString::number(kAno));
             w->show();
             auto* tipo = w->findChild<QComboBox*>(QStringLiteral("cbTipo"));
             const int i = tipo->findText(QStringLiteral("HONORARIOS"));
             tipo->setCurrentIndex(i);
             // setCurrentIndex does not emit activated, so it is emitted here to run the window's
             // reaction to a chosen kind, as a user's choice would.
             emit tipo->activated(i);
             // The description is filled so that only the box under test can stop the write.
             w->findChild<QLineEdit*>(QStringLiteral("edDescripcion"))->setText(QStringLiteral("Consulta"));
             return w;
         },
         {"edImporte", "edFecha"}, "btnAlta", conceptos},
        {"modificar un concepto",
         [](QMdiArea*) -> QWidget* {
             const int e = expedienteConConceptos();
             // The modify dialog opens on the lowest-coded entry of the new case file, which is
             // its only entry.
             auto* w = new TfrmModificaApunte(dm->escalar("SELECT MIN(CODIGO) FROM ESPEDIENTES_CUENTAS WHERE CODEXPEDIENTE = :E", {{"E", e}}).toInt(), false);
             w->show();
             return w;
         },
         {"edImporte", "edFecha"}, "btnModificar", conceptos},
        {"emitir la factura",
         [](QMdiArea*) -> QWidget* {
             auto* w = new TfrmFacturar(expedienteConConceptos(), false);
             w->show();
             return w;
         },
         {"edDescuento"}, "btnFacturar", "SELECT COUNT(*), (SELECT COUNT(*) FROM DIARIO) FROM VOLUNTA"},
        {"cobrar una factura",
         [](QMdiArea*) -> QWidget* {
             prueba::sembrarFacturacion();
             auto* w = new TfrmDarcobro;
             w->cargar(prueba::nuevaFactura({}));
             w->show();
             return w;
         },
         {"edImporte", "edFecha"}, "btnAceptar", "SELECT SUM(AEUROIMPORTE), (SELECT COUNT(*) FROM DIARIO) FROM VOLUNTA"},
        {"devolución del recibo",
         [](QMdiArea*) -> QWidget* {
             auto* w = new TfrmDevolucion;
             w->show();
             return w;
         },
         {"edFecha"}, "btnAceptar", "SELECT COUNT(*) FROM VOLUNTA"},
        {"nueva remesa",
         [](QMdiArea*) -> QWidget* {
             prueba::sembrarFacturacion();
             prueba::nuevaFactura({});
             auto* w = new TfrmAltaRemesaBancaria;
             w->show();
             w->findChild<QLineEdit*>(QStringLiteral("edTexto"))->setText(QStringLiteral("REMESA DE PRUEBA"));
             return w;
         },
         {"edFechaEmision", "edFechaCargo"}, "btnGrabar", "SELECT COUNT(*), (SELECT COUNT(*) FROM VOLUNTA WHERE CODREMESA_BANCARIA IS NOT NULL) FROM REMESAS_BANCARIAS"},
        {"conceptos de la iguala",
         [](QMdiArea*) -> QWidget* {
             const int cliente = datos::cliente(QStringLiteral("GARCÍA LÓPEZ, ANA"), QStringLiteral("430-0000001"));
             dm->ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE) VALUES (1, 1, :A, :C)", {{"A", kAno}, {"C", cliente}});
             // The window is opened through the application's own entry point and then found by
             // object name, so w is null if it never opened.
             GestionIgualas();
             QWidget* w = VentanaAbierta<QWidget>(QStringLiteral("frmIgualas"));
             if (w) w->findChild<QLineEdit*>(QStringLiteral("edDescripcion"))->setText(QStringLiteral("Asesoría"));
             return w;
         },
         {"edImporte", "edFechaConcepto"}, "btnAlta", conceptos},
        {"nuevo asiento del diario",
         [](QMdiArea*) -> QWidget* {
             datos::planContable();
             auto* w = new TfrmAltaDiario;
             w->prepararNuevo();
             w->show();
             w->edCuentaDebe()->setCuenta(QStringLiteral("570-0000001"));
             w->edCuentahaber()->setCuenta(QStringLiteral("705-0000001"));
             return w;
         },
         {"edFecha", "edImporte"}, "bGrabar", "SELECT COUNT(*), MAX(ASIENTO) FROM DIARIO"},
        {"honorarios por hora",
         [](QMdiArea*) -> QWidget* {
             auto* w = new TfrmHonorariosHora;
             w->qryDatos->abrir();
             w->show();
             return w;
         },
         {"edPrecioHora"}, "bpost", "SELECT PRECIOHORA FROM IVA_IRPF"},
        {"actuación predefinida",
         [](QMdiArea*) -> QWidget* {
             auto* w = new TfrmAltaActuaciones;
             w->abrir(0);
             w->show();
             return w;
         },
         {"edImporteFijo"}, "bpost", "SELECT COUNT(*), SUM(IMPORTE_FIJO) FROM ACTUACIONES"},
    };
}

// This returns the upper-cased character after the first '&' in a button text, or a null QChar
// when there is none or '&' is last. For "&Alta" it returns 'A'.
QChar mnemonico(const QString& texto)
{
    const int i = texto.indexOf(QLatin1Char('&'));
    return i >= 0 && i + 1 < texto.size() ? texto.at(i + 1).toUpper() : QChar();
}

} // namespace

class TstCajasVentanas : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        // The window must be exposed before any window can be activated and take keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    // This also deletes the MDI area and any subwindow still in it, since both are children of the
    // main window.
    void cleanupTestCase() { delete m_principal; }

    void nadaEscritoDeUnaCajaRechazada_data()
    {
        QTest::addColumn<int>("indice");
        const QList<Caso> cs = casos();
        for (int i = 0; i < cs.size(); ++i) QTest::newRow(cs.at(i).nombre) << i;
    }
    void nadaEscritoDeUnaCajaRechazada()
    {
        QFETCH(int, indice);
        // Each row builds its case again from the index carried by the data row.
        const Caso c = casos().at(indice);
        // This is a fresh database per row. It is declared before propia, so a window the test
        // owns is destroyed before the database.
        prueba::BaseDatosPrueba bd;
        // The format is applied before the window opens, so the boxes read typed text under it.
        aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
        std::unique_ptr<QWidget> propia;
        QWidget* w = nullptr;
        {
            // No answers are queued while the window opens. The object is scoped so that the
            // messages of the attempts are counted apart.
            prueba::Respuestas r;
            w = c.abrir(m_area);
            QVERIFY(w);
            if (!qobject_cast<QMdiSubWindow*>(w->parentWidget())) propia.reset(w);
        }
        QWidget* ventana = w->window();
        ventana->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ventana));
        // A QAbstractButton is looked up so that both push buttons and toolbar buttons are found.
        auto* boton = w->findChild<QAbstractButton*>(QString::fromLatin1(c.boton));
        QVERIFY(boton);
        // A record window's toolbar has no mnemonics.
        const QChar letra = mnemonico(boton->text());
        // This single snapshot is the reference for every attempt on every box.
        const QVariantMap antes = dm->primeraFila(QString::fromLatin1(c.escrito));

        for (const QString& nombre : c.cajas) {
            auto* caja = w->findChild<QLineEdit*>(nombre);
            QVERIFY2(caja, qPrintable(nombre));
            // A disabled or read-only box would not take the keys, and the test would pass without
            // exercising anything.
            QVERIFY2(caja->isEnabled() && !caja->isReadOnly(), qPrintable(nombre));
            // Date boxes get the impossible dates; every other box gets the refused amounts.
            const auto& textos = qobject_cast<EditorFecha*>(caja) ? kFechas : kImportes;
            const QString anterior = caja->text();
            for (const auto& [tecleado, motivo] : textos)
                for (const auto& [forma, como] : kFormas) {
                    if (forma == Forma::Mnemonico && letra.isNull()) continue;
                    const QString donde = QStringLiteral("%1 «%2» %3").arg(nombre, tecleado, QString::fromUtf8(como));
                    caja->setFocus();
                    // The text is cleared and the cursor put at 0, so the keys replace the box's
                    // whole content rather than adding to it.
                    caja->clear();
                    caja->setCursorPosition(0);
                    QTest::keyClicks(caja, tecleado);
                    // The button must be enabled, so that any refusal comes from checking the box
                    // and not from a disabled command.
                    QVERIFY2(boton->isEnabled(), qPrintable(donde));
                    {
                        prueba::Respuestas r({mrOk});
                        switch (forma) {
                        case Forma::Clic: QTest::mouseClick(boton, Qt::LeftButton); break;
                        // Alt plus the letter is sent to the focused box, as a user would press it
                        // while typing.
                        case Forma::Mnemonico: QTest::keyClick(caja, letra.toLatin1(), Qt::AltModifier); break;
                        case Forma::Intro: QTest::keyClick(caja, Qt::Key_Return); break;
                        }
                        QVERIFY2(r.mostrados().size() == 1 && r.ultimo().texto.startsWith(motivo),
                                 qPrintable(donde + ": " + r.textos().join(" | ")));
                    }
                    QVERIFY2(w->isVisible(), qPrintable(donde));
                    QVERIFY2(ventana->focusWidget() == caja, qPrintable(donde));
                    // The button must not be left down, which would mean a press arrived without
                    // its release.
                    QVERIFY2(!boton->isDown(), qPrintable(donde)); // no click on its way
                    // The refused text must stay as typed so the user can correct it.
                    QCOMPARE(caja->displayText(), tecleado);
                    QCOMPARE(dm->primeraFila(QString::fromLatin1(c.escrito)), antes);
                }
            // Put back as it was, so that leaving it says nothing.
            caja->setText(anterior);
        }
        // A window in the MDI area is removed with its subwindow, while one the test owns is
        // deleted by propia.
        if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget())) delete sw;
    }
};

PLEITORA_QTEST_MAIN(TstCajasVentanas)
#include "tst_cajas_ventanas.moc"
