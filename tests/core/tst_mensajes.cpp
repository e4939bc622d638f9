// The message dialog: caption, icon, buttons and text for each kind; the answer for Enter, Esc,
// a click and a close from the frame; and the scripted answerer the window tests rely on.
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "core/ui/colores.h"
#include "core/ui/mensajes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

// Qt Test slots run in declaration order; each `_data` slot fills the table that its namesake then
// runs once per row.
class TestMensajes : public QObject {
    Q_OBJECT
private slots:
    // Table pairing the type and button arguments with the expected caption, icon, visible
    // buttons, shown text and close result.
    void presentacion_data();
    // Checks `mensajes::presentar` on its own, with no window shown.
    void presentacion();
    // Table of type, buttons, user action and the answer `MostrarMensaje` must return for it.
    void dialogo_data();
    // Shows the real dialog, records how it looks, performs the row's action and checks the
    // returned answer.
    void dialogo();
    void respuestasGuionizadas();
    void respuestasDetectanErrores();
};

void TestMensajes::presentacion_data()
{
    // The type and button values are passed as plain ints, so unknown and negative types can be
    // tested.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("botones");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<QString>("botonesVisibles"); // S i, N o, O k
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<int>("alCerrar");

    // Per these rows, type 0 is a warning, 1 an error, 2 information and 3 a confirmation; button
    // value 4 shows Ok only, and closing then answers 1.
    QTest::newRow("atención Ok") << "Cuidado" << 0 << 4 << "Atención" << "imgWarning" << "O" << "Cuidado" << 1;
    QTest::newRow("error Ok") << "Falló" << 1 << 4 << "Error" << "imgError" << "O" << "Falló" << 1;
    QTest::newRow("información Ok") << "Hecho" << 2 << 4 << "Información" << "imgInformation" << "O" << "Hecho" << 1;
    // Button value 3 shows Si and No; closing answers 7, the same value that pressing No returns
    // in the dialog rows.
    QTest::newRow("confirmación Si/No") << "¿Seguro?" << 3 << 3 << "Se necesita confirmación" << "imgPregunta" << "SN"
                                        << "¿Seguro?" << 7;
    // A warning may still ask.
    QTest::newRow("atención Si/No") << "¿Continuar?" << 0 << 3 << "Atención" << "imgWarning" << "SN" << "¿Continuar?" << 7;
    QTest::newRow("confirmación Ok") << "Pulse Ok" << 3 << 4 << "Se necesita confirmación" << "imgPregunta" << "O"
                                     << "Pulse Ok" << 1;
    // Value 7 shows all three buttons; with No present, closing still answers 7 rather than Ok.
    QTest::newRow("los tres botones") << "x" << 2 << 7 << "Información" << "imgInformation" << "SNO" << "x" << 7;
    // A type outside 0–3 gets the generic caption and no icon; an empty icon name here means no
    // icon label is visible.
    QTest::newRow("tipo desconocido") << "x" << 9 << 4 << "Esperando acción del usuario" << "" << "O" << "x" << 1;
    // Negative types take the same fallback as large ones.
    QTest::newRow("tipo negativo") << "x" << -1 << 3 << "Esperando acción del usuario" << "" << "SN" << "x" << 7;
    // Line breaks are deleted, not replaced: the words on both sides join.
    QTest::newRow("saltos de línea") << "Imposible eliminar el registro porque está incluido en otras \r\ntablas" << 2 << 4
                                     << "Información" << "imgInformation" << "O"
                                     << "Imposible eliminar el registro porque está incluido en otras tablas" << 1;
    // A trailing "\r\n" disappears too, so nothing is left after "tres".
    QTest::newRow("saltos sueltos") << "uno\ndos\rtres\r\n" << 0 << 4 << "Atención" << "imgWarning" << "O" << "unodostres" << 1;
    // A dialog without buttons could not be closed: it gets Ok.
    QTest::newRow("sin botones") << "x" << 2 << 0 << "Información" << "imgInformation" << "O" << "x" << 1;
}

// Builds the visible-button code in the fixed order S, N, O, whatever order the buttons were
// requested in; for example, Si and Ok alone give "SO".
static QString visibles(bool si, bool no, bool ok)
{
    return QString(si ? "S" : "") + (no ? "N" : "") + (ok ? "O" : "");
}

void TestMensajes::presentacion()
{
    QFETCH(QString, texto);
    QFETCH(int, tipo);
    QFETCH(int, botones);
    // `presentar` computes everything the dialog shows, which lets `dialogo` compare the real
    // window against it.
    const auto p = mensajes::presentar(texto, tipo, botones);
    QTEST(p.titulo, "titulo");
    QTEST(p.icono, "icono");
    QTEST(visibles(p.si, p.no, p.ok), "botonesVisibles");
    QTEST(p.texto, "mostrado");
    QTEST(p.resultadoCerrar, "alCerrar");
}

// What the dialog looked like while it was shown.
struct Visto {
    // Caption of the shown window.
    QString titulo;
    // Every icon label found visible; the test expects at most one.
    QStringList iconos;
    QString botones;
    QString texto;
    // True if Ok has the focus, checked both as `hasFocus` and as the window's focus widget.
    bool okConFoco = false;
    // True if any of the three buttons accepts Tab focus.
    bool tabulable = false;
    QColor fondo;
    QSize tamano;
};

void TestMensajes::dialogo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("botones");
    QTest::addColumn<QString>("accion");
    QTest::addColumn<int>("resultado");

    // Results 6, 7 and 1 are the values returned for Si, No and Ok.
    QTest::newRow("Intro en una confirmación es Si") << 3 << 3 << "intro" << 6;
    QTest::newRow("Intro en un aviso Si/No es Si") << 0 << 3 << "intro" << 6;
    QTest::newRow("Intro con Ok es Ok") << 2 << 4 << "intro" << 1;
    // Ok holds the focus whenever it is shown, so Enter presses it even when Si is also present.
    QTest::newRow("Intro con Si, No y Ok pulsa Ok, que tiene el foco") << 3 << 7 << "intro" << 1;
    // Bit 8 added to Si|No makes No the default, so Enter answers No.
    QTest::newRow("Intro en una pregunta con No por defecto es No") << 3 << (1 | 2 | 8) << "intro" << 7;
    QTest::newRow("Si pulsado con No por defecto es Si") << 3 << (1 | 2 | 8) << "Si" << 6;
    QTest::newRow("pulsar No") << 3 << 3 << "No" << 7;
    QTest::newRow("pulsar Si") << 3 << 3 << "Si" << 6;
    QTest::newRow("pulsar Ok") << 1 << 4 << "Ok" << 1;
    // Esc answers No, like closing from the frame.
    QTest::newRow("Esc en una pregunta es No") << 3 << 3 << "esc" << 7;
    QTest::newRow("cerrada desde el marco, pregunta: No") << 3 << 3 << "cerrar" << 7;
    // With only Ok, closing from the frame answers Ok.
    QTest::newRow("cerrada desde el marco, solo Ok: Ok") << 2 << 4 << "cerrar" << 1;
}

// `MostrarMensaje` blocks in the dialog's own event loop. The single-shot timer fires inside that
// loop, which is why the lambda can inspect and drive the window. It captures locals by reference,
// which is valid only because `MostrarMensaje` does not return before the lambda has run.
void TestMensajes::dialogo()
{
    QFETCH(int, tipo);
    QFETCH(int, botones);
    QFETCH(QString, accion);

    Visto v;
    bool visto = false;
    QTimer::singleShot(0, [&] {
        TfrmMensajes* f = frmMensajes;
        // With no dialog, `visto` stays false and the check after the call fails.
        if (!f) return;
        if (!QTest::qWaitForWindowExposed(f)) return;
        visto = true;
        v.titulo = f->windowTitle();
        for (const char* n : {"imgInformation", "imgWarning", "imgPregunta", "imgError"}) {
            auto* l = f->findChild<QLabel*>(n);
            if (l && l->isVisible()) v.iconos << n;
        }
        auto* si = f->findChild<QPushButton*>("bYes");
        auto* ok = f->findChild<QPushButton*>("bOk");
        auto* no = f->findChild<QPushButton*>("bNo");
        // The three buttons are assumed to exist in every dialog, hidden or not, so each is
        // dereferenced without a null check.
        v.botones = visibles(si->isVisible(), no->isVisible(), ok->isVisible());
        v.okConFoco = ok->hasFocus() || f->focusWidget() == ok;
        v.tabulable = (si->focusPolicy() & Qt::TabFocus) || (ok->focusPolicy() & Qt::TabFocus) || (no->focusPolicy() & Qt::TabFocus);
        v.texto = f->findChild<QPlainTextEdit*>("edLibro")->toPlainText();
        v.fondo = f->palette().color(QPalette::Window);
        v.tamano = f->size();
        // Keys go to the focused widget so that Enter reaches the button that holds the focus.
        QWidget* destino = f->focusWidget() ? f->focusWidget() : f;
        if (accion == "intro") QTest::keyClick(destino, Qt::Key_Return);
        else if (accion == "esc") QTest::keyClick(destino, Qt::Key_Escape);
        else if (accion == "Si") si->click();
        else if (accion == "No") no->click();
        else if (accion == "Ok") ok->click();
        else f->close();
    });
    // The last argument is passed as 0 in every row.
    const int r = MostrarMensaje("Primera línea\r\nsegunda", tipo, botones, 0);
    QVERIFY(visto);
    QTEST(r, "resultado");
    // The global form pointer must be cleared once the dialog has closed.
    QCOMPARE(frmMensajes, nullptr);

    // The text argument does not affect the caption, icon or buttons, so any text gives the
    // expected layout.
    const auto p = mensajes::presentar("x", tipo, botones);
    QCOMPARE(v.titulo, p.titulo);
    QCOMPARE(v.iconos, p.icono.isEmpty() ? QStringList() : QStringList{p.icono});
    QCOMPARE(v.botones, visibles(p.si, p.no, p.ok));
    // Ok has the focus exactly when Ok is shown.
    QCOMPARE(v.okConFoco, p.ok);
    QVERIFY(!v.tabulable);
    QCOMPARE(v.texto, QString("Primera líneasegunda"));
    // The same light background that `colorDeWindows` yields for the "fondo claro" row in the
    // model test.
    QCOMPARE(v.fondo, QColor(221, 231, 245));
    // The dialog keeps one fixed size for every type and set of buttons.
    QCOMPARE(v.tamano, QSize(381, 136));
}

// A scripted `Respuestas` answers each message in turn from its queue, with no window shown.
// `MensajeSimple` takes the Ok answer and is recorded with `simple` set.
void TestMensajes::respuestasGuionizadas()
{
    prueba::Respuestas r({mrSi, mrNo, mrOk});
    QCOMPARE(MostrarMensaje("¿Uno?", mtConfirmacion, mbSi | mbNo), int(mrSi));
    QCOMPARE(MostrarMensaje("¿Dos?", mtAtencion, mbSi | mbNo), int(mrNo));
    MensajeSimple("Tres");
    QCOMPARE(r.textos(), QStringList({"¿Uno?", "¿Dos?", "Tres"}));
    QCOMPARE(r.ultimo().simple, true);
    QCOMPARE(r.mostrados().at(1).tipo, int(mtAtencion));
    // All three scripted answers were used.
    QCOMPARE(r.restantes(), 0);
}

void TestMensajes::respuestasDetectanErrores()
{
    QStringList fallos;
    // Failures go to this list instead of failing the test, so each can be counted.
    prueba::setInformadorFallos([&](const QString& m) { fallos << m; });
    {
        prueba::Respuestas r({mrSi});
        // An Ok-only message cannot be answered Si: reported, and answered as if closed.
        QCOMPARE(MostrarMensaje("Aviso", mtInformacion, mbOk), int(mrOk));
        QCOMPARE(fallos.size(), 1);
        // No answer left: reported, answered No.
        QCOMPARE(MostrarMensaje("¿Otra?", mtConfirmacion, mbSi | mbNo), int(mrNo));
        QCOMPARE(fallos.size(), 2);
        // Answers can be added to the queue after construction; the next message takes them in
        // order.
        r << mrSi << mrNo;
        QCOMPARE(MostrarMensaje("¿Tercera?", mtConfirmacion, mbSi | mbNo), int(mrSi));
        // A usable answer raises no new failure.
        QCOMPARE(fallos.size(), 2);
    } // one answer left unused: reported
    prueba::setInformadorFallos(nullptr);
    // The third failure came from the destructor when the scope ended, because `mrNo` was still
    // queued.
    QCOMPARE(fallos.size(), 3);
    QVERIFY(fallos.at(2).contains("sin usar"));
    // The responder installed by `Respuestas` is gone once it is destroyed.
    QVERIFY(!mensajes::hayRespondedor());
}

PLEITORA_QTEST_MAIN(TestMensajes)
#include "tst_mensajes.moc"
