// The notes editor of the party windows, offscreen: its bar (colour menus, styles, size, font,
// alignment) on the selection or on the text typed next, and the editor bound to the
// OBSERVACIONES of real opposing-party rows: showing notes (RTF of the earlier Windows program,
// plain text, null) edits nothing, typing and formatting put the row into edit and store RTF,
// an untouched note is not rewritten.
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/data/dm.h"
#include "core/dataset/enlazador.h"
#include "directories/notas.h"
#include "platform/rtf.h"

#include <QAction>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// A note saved by the office's earlier Windows program: ANSI RTF with \'hh accents.
const QString kNotaWindows = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3082{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs16 Vista en la "
    "Audiencia: \\b acuerdo\\b0  sobre la pensi\\'f3n, pr\\'e1ctica de \\cf1 pruebas\\cf0 .\\par\r\n}\r\n");

QToolButton* botonBarra(EditorNotas& n, const char* nombre) { return n.findChild<QToolButton*>(nombre); }
QMenu* menu(EditorNotas& n, const char* nombre) { return n.findChild<QMenu*>(nombre); }

QAction* item(QMenu* m, const QString& titulo)
{
    for (QAction* a : m->actions())
        if (a->text() == titulo) return a;
    return nullptr;
}

QStringList marcados(QMenu* m)
{
    QStringList r;
    for (QAction* a : m->actions())
        if (a->isChecked()) r << a->text();
    return r;
}

// Types text as key presses, accented letters included.
void teclear(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        const Qt::Key k = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, k, QString(c), Qt::NoModifier);
    }
}

void seleccionar(QTextEdit* e, int desde, int hasta)
{
    QTextCursor c = e->textCursor();
    c.setPosition(desde);
    c.setPosition(hasta, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

void caretEn(QTextEdit* e, int pos) { seleccionar(e, pos, pos); }

// The format of the character at a position.
QTextCharFormat formatoEn(const QTextDocument* d, int pos)
{
    QTextCursor c(const_cast<QTextDocument*>(d));
    c.setPosition(pos + 1);
    return c.charFormat();
}

bool negritaEn(const QTextDocument* d, int pos) { return formatoEn(d, pos).fontWeight() >= QFont::DemiBold; }

QString colorTexto(const QTextDocument* d, int pos)
{
    const QTextCharFormat f = formatoEn(d, pos);
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QStringLiteral("auto");
}

// The opposing-party table with a note of each kind: RTF of the Windows program, plain text,
// null, and a second row with the same RTF.
void sembrar()
{
    const auto alta = [](int codigo, const QString& nombre, const QVariant& notas) {
        dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM, OBSERVACIONES) VALUES (:C, :N, :O)",
                     {{"C", codigo}, {"N", nombre}, {"O", notas}});
    };
    alta(1, QStringLiteral("ANA"), kNotaWindows);
    alta(2, QStringLiteral("LUIS"), QStringLiteral("Llamar el lunes\r\nsin falta"));
    alta(3, QStringLiteral("MARTA"), QVariant());
    alta(4, QStringLiteral("PEDRO"), kNotaWindows);
}

// What another workstation reads in the column.
QVariant notasEnOtra(prueba::BaseDatosPrueba& bd, int codigo)
{
    auto otra = bd.segundaConexion();
    return otra->escalar("SELECT OBSERVACIONES FROM CLIENTES_CON WHERE CODIGO = :C", {{"C", codigo}});
}

// A party window in miniature: the list query, a name box and the notes, as the party windows
// bind them.
struct Ventana {
    Consulta q;
    QLineEdit nombre;
    EditorNotas notas;
    Enlazador enlazador{&q};

    Ventana()
    {
        q.setSql("SELECT * FROM CLIENTES_CON ORDER BY CODIGO");
        q.setEnCache(true);
        q.setTablaActualizacion("CLIENTES_CON");
        enlazador.enlazar(&nombre, "APEYNOM");
        notas.enlazar(&enlazador);
        q.abrir();
        notas.show();
    }
    void grabar()
    {
        q.grabar();
        q.aplicarActualizaciones();
    }
};

} // namespace

class TestNotas : public QObject {
    Q_OBJECT
private slots:
    // ---- the bar
    void menusDeColores();
    void negritaSinSeleccionParaLoQueSeTeclea();
    void colorDeUnaPalabraSeleccionada();
    void estilosIndependientes();
    void tamanoYFuente();
    void alineacion();

    // ---- bound to the notes of a row
    void mostrarNoEdita();
    void teclearGuardaRtf();
    void negritaEnSeleccionSeGuarda();
    void notaSinTocarNoSeReescribe();
    void cancelarVuelveALaNota();
    void sinFilaQueEditarNoSeQuedaLoTecleado();
};

void TestNotas::menusDeColores()
{
    EditorNotas n;
    const QStringList esperados = {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver",
                                   "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White", "Automatic"};
    for (const char* nombre : {"ColorMenu", "BackgroundMenu"}) {
        QMenu* m = menu(n, nombre);
        QVERIFY(m);
        QStringList titulos;
        for (QAction* a : m->actions()) {
            titulos << a->text();
            QVERIFY(a->isCheckable());
        }
        QCOMPARE(titulos, esperados);
        QCOMPARE(EditorNotas::colorDeItem(item(m, "Red")), std::optional<QRgb>(qRgb(255, 0, 0)));
        QCOMPARE(EditorNotas::colorDeItem(item(m, "Teal")), std::optional<QRgb>(qRgb(0, 128, 128)));
        QCOMPARE(EditorNotas::colorDeItem(item(m, "Automatic")), std::optional<QRgb>());
    }
    // Building them again replaces the items.
    n.CrearMenusColor();
    QCOMPARE(menu(n, "ColorMenu")->actions().size(), 17);
    // The buttons' hints.
    QCOMPARE(botonBarra(n, "BoldBtn")->toolTip(), QString("Negrita"));
    QCOMPARE(botonBarra(n, "ItalicBtn")->toolTip(), QString("Cursiva"));
    QCOMPARE(botonBarra(n, "UnderlineBtn")->toolTip(), QString("Subrrayado"));
    QCOMPARE(botonBarra(n, "ColorBtn")->toolTip(), QString("Color del texto marcado"));
    QCOMPARE(botonBarra(n, "BackgroundBtn")->toolTip(), QString("Color del fondo"));
}

void TestNotas::negritaSinSeleccionParaLoQueSeTeclea()
{
    EditorNotas n;
    n.show();
    QTextEdit* e = n.editor();
    teclear(e, "uno ");
    botonBarra(n, "BoldBtn")->click();
    QVERIFY(botonBarra(n, "BoldBtn")->isChecked());
    teclear(e, "dos");
    botonBarra(n, "BoldBtn")->click(); // up again
    teclear(e, " tres");
    QCOMPARE(e->toPlainText(), QString("uno dos tres"));
    const QTextDocument* d = e->document();
    QVERIFY(!negritaEn(d, 0));
    QVERIFY(!negritaEn(d, 3));
    QVERIFY(negritaEn(d, 4));
    QVERIFY(negritaEn(d, 6));
    QVERIFY(!negritaEn(d, 8));

    // The bar does not follow the caret: inside the bold word the button stays up and the size
    // shown stays.
    const int tamano = n.findChild<QSpinBox*>("FontSize")->value();
    caretEn(e, 5);
    QVERIFY(!botonBarra(n, "BoldBtn")->isChecked());
    QCOMPARE(n.findChild<QSpinBox*>("FontSize")->value(), tamano);
}

void TestNotas::colorDeUnaPalabraSeleccionada()
{
    EditorNotas n;
    QTextEdit* e = n.editor();
    e->setPlainText("uno dos tres");
    QMenu* colores = menu(n, "ColorMenu");
    QMenu* fondos = menu(n, "BackgroundMenu");

    seleccionar(e, 4, 7);
    item(colores, "Red")->trigger();
    QCOMPARE(colorTexto(e->document(), 3), QString("auto"));
    QCOMPARE(colorTexto(e->document(), 4), QString("#ff0000"));
    QCOMPARE(colorTexto(e->document(), 6), QString("#ff0000"));
    QCOMPARE(colorTexto(e->document(), 7), QString("auto"));

    // Opening the menus again: Red on the text, "Automatic" on the default background.
    seleccionar(e, 0, 0);
    seleccionar(e, 4, 7);
    emit colores->aboutToShow();
    QCOMPARE(marcados(colores), QStringList{"Red"});
    emit fondos->aboutToShow();
    QCOMPARE(marcados(fondos), QStringList{"Automatic"});

    // A background on the word, then "Automatic" text: the colour goes, the background stays.
    item(fondos, "Yellow")->trigger();
    item(colores, "Automatic")->trigger();
    QCOMPARE(colorTexto(e->document(), 5), QString("auto"));
    QCOMPARE(formatoEn(e->document(), 5).background().color(), QColor(255, 255, 0));
    emit colores->aboutToShow();
    QCOMPARE(marcados(colores), QStringList{"Automatic"});
    emit fondos->aboutToShow();
    QCOMPARE(marcados(fondos), QStringList{"Yellow"});

    // Text typed where the caret stands outside the word: no colour of its own.
    caretEn(e, 0);
    emit colores->aboutToShow();
    QCOMPARE(marcados(colores), QStringList{"Automatic"});
    // An explicit black is Black, not "Automatic".
    seleccionar(e, 8, 12);
    item(colores, "Black")->trigger();
    emit colores->aboutToShow();
    QCOMPARE(marcados(colores), QStringList{"Black"});
}

void TestNotas::estilosIndependientes()
{
    EditorNotas n;
    QTextEdit* e = n.editor();
    QTextCursor c(e->document());
    QTextCharFormat bi;
    bi.setFontWeight(QFont::Bold);
    bi.setFontItalic(true);
    c.insertText("antes ");
    c.insertText("palabra", bi);
    c.insertText(" despues", QTextCharFormat());

    seleccionar(e, 6, 13);
    botonBarra(n, "UnderlineBtn")->click();
    QTextCharFormat f = formatoEn(e->document(), 8);
    QVERIFY(f.fontUnderline());
    QVERIFY(f.fontItalic());
    QVERIFY(f.fontWeight() >= QFont::DemiBold);
    QVERIFY(!formatoEn(e->document(), 5).fontUnderline());
    QVERIFY(!formatoEn(e->document(), 13).fontUnderline());

    // Italic up on the selection: only italic goes.
    botonBarra(n, "ItalicBtn")->click(); // down: italic stays
    botonBarra(n, "ItalicBtn")->click(); // up
    f = formatoEn(e->document(), 8);
    QVERIFY(!f.fontItalic());
    QVERIFY(f.fontUnderline());
    QVERIFY(f.fontWeight() >= QFont::DemiBold);
}

void TestNotas::tamanoYFuente()
{
    EditorNotas n;
    n.show();
    QTextEdit* e = n.editor();
    e->setPlainText("uno dos tres");
    auto* tamano = n.findChild<QSpinBox*>("FontSize");
    auto* fuente = n.findChild<QFontComboBox*>("FontName");
    QVERIFY(tamano && fuente);

    seleccionar(e, 4, 7);
    const auto teclearTamano = [tamano](const QString& t) {
        tamano->setFocus();
        tamano->selectAll();
        QTest::keyClicks(tamano, t);
        QTest::keyClick(tamano, Qt::Key_Return);
    };
    teclearTamano("20");
    QCOMPARE(formatoEn(e->document(), 5).fontPointSize(), 20.0);
    QCOMPARE(formatoEn(e->document(), 3).hasProperty(QTextFormat::FontPointSize), false);
    // 0 changes nothing.
    teclearTamano("0");
    QCOMPARE(tamano->value(), 0);
    QCOMPARE(formatoEn(e->document(), 5).fontPointSize(), 20.0);

    // A font name applies when confirmed, not while it is being typed; any name may be typed.
    fuente->setFocus();
    fuente->lineEdit()->selectAll();
    QTest::keyClicks(fuente->lineEdit(), "Tahom");
    QVERIFY(!formatoEn(e->document(), 5).hasProperty(QTextFormat::FontFamilies));
    QTest::keyClicks(fuente->lineEdit(), "a");
    QTest::keyClick(fuente->lineEdit(), Qt::Key_Return);
    QCOMPARE(formatoEn(e->document(), 5).property(QTextFormat::FontFamilies).toStringList(), QStringList{"Tahoma"});
    QVERIFY(!formatoEn(e->document(), 3).hasProperty(QTextFormat::FontFamilies));
    QCOMPARE(formatoEn(e->document(), 5).fontPointSize(), 20.0);
}

void TestNotas::alineacion()
{
    EditorNotas n;
    QTextEdit* e = n.editor();
    e->setPlainText("uno\ndos\ntres");
    QCOMPARE(botonBarra(n, "LeftBtn")->property("tag").toInt(), 0);
    QCOMPARE(botonBarra(n, "RightBtn")->property("tag").toInt(), 1);
    QCOMPARE(botonBarra(n, "CenterBtn")->property("tag").toInt(), 2);
    QVERIFY(botonBarra(n, "LeftBtn")->isChecked());

    const auto alineaciones = [e] {
        QList<int> r;
        for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
        {
            const int a = int(b.blockFormat().alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter));
            r << (a ? a : int(Qt::AlignLeft)); // no alignment of its own: left
        }
        return r;
    };
    // The paragraphs the selection touches, and only those.
    seleccionar(e, 1, 5);
    botonBarra(n, "CenterBtn")->click();
    QVERIFY(botonBarra(n, "CenterBtn")->isChecked());
    QVERIFY(!botonBarra(n, "LeftBtn")->isChecked());
    QCOMPARE(alineaciones(), (QList<int>{Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft}));
    caretEn(e, 10);
    botonBarra(n, "RightBtn")->click();
    QCOMPARE(alineaciones(), (QList<int>{Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight}));
    caretEn(e, 0);
    botonBarra(n, "LeftBtn")->click();
    QCOMPARE(alineaciones(), (QList<int>{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}));
}

void TestNotas::mostrarNoEdita()
{
    prueba::BaseDatosPrueba bd;
    sembrar();
    prueba::Respuestas r;
    Ventana v;
    QTextEdit* e = v.notas.editor();

    const QStringList textos = {
        QStringLiteral("Vista en la Audiencia: acuerdo sobre la pensión, práctica de pruebas."),
        QStringLiteral("Llamar el lunes\nsin falta"), QString(),
        QStringLiteral("Vista en la Audiencia: acuerdo sobre la pensión, práctica de pruebas.")};
    // Through every row and back: each row's notes, and nothing in edit.
    for (int fila : {0, 1, 2, 3, 2, 1, 0}) {
        QVERIFY(v.q.irAFila(fila));
        QCOMPARE(e->toPlainText(), textos[fila]);
        QCOMPARE(v.q.estado(), Consulta::Estado::Navegando);
        QVERIFY(!v.q.hayCambiosPendientes());
    }
    // The Windows note keeps its formatting.
    QVERIFY(v.q.irAFila(0));
    const int acuerdo = textos[0].indexOf("acuerdo");
    QVERIFY(negritaEn(e->document(), acuerdo));
    QVERIFY(!negritaEn(e->document(), acuerdo - 2));
    QCOMPARE(colorTexto(e->document(), textos[0].indexOf("pruebas")), QString("#ff0000"));
    QCOMPARE(formatoEn(e->document(), 0).property(QTextFormat::FontFamilies).toStringList(), QStringList{"Tahoma"});

    // Moving the caret, opening the colour menu or choosing a style for the text typed next
    // changes no stored note.
    caretEn(e, 5);
    emit menu(v.notas, "ColorMenu")->aboutToShow();
    botonBarra(v.notas, "BoldBtn")->click();
    QCOMPARE(v.q.estado(), Consulta::Estado::Navegando);
}

void TestNotas::teclearGuardaRtf()
{
    prueba::BaseDatosPrueba bd;
    sembrar();
    prueba::Respuestas r;
    Ventana v;
    QTextEdit* e = v.notas.editor();
    QVERIFY(v.q.irAFila(2)); // null notes
    e->setFocus();
    teclear(e, "Pagó la provisión ñ");
    QCOMPARE(v.q.estado(), Consulta::Estado::Editando);
    const QString valor = v.q.valor("OBSERVACIONES").toString();
    QVERIFY(plataforma::EsRtf(valor));
    QCOMPARE(plataforma::TextoDeRtf(valor), QString("Pagó la provisión ñ"));

    v.grabar();
    const QString guardado = notasEnOtra(bd, 3).toString();
    QVERIFY2(guardado.contains("Pag\\'f3 la provisi\\'f3n \\'f1"), qPrintable(guardado));
    QCOMPARE(plataforma::TextoDeRtf(guardado), QString("Pagó la provisión ñ"));

    // Read again from the database.
    v.q.reabrir();
    QVERIFY(v.q.irAFila(2));
    QCOMPARE(e->toPlainText(), QString("Pagó la provisión ñ"));
    QCOMPARE(v.q.estado(), Consulta::Estado::Navegando);

    // Emptied, the note is null again.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QCOMPARE(v.q.estado(), Consulta::Estado::Editando);
    v.grabar();
    QVERIFY(notasEnOtra(bd, 3).isNull());
}

void TestNotas::negritaEnSeleccionSeGuarda()
{
    prueba::BaseDatosPrueba bd;
    sembrar();
    prueba::Respuestas r;
    Ventana v;
    QTextEdit* e = v.notas.editor();
    QVERIFY(v.q.irAFila(1)); // plain text: "Llamar el lunes\nsin falta"
    seleccionar(e, 10, 15);
    botonBarra(v.notas, "BoldBtn")->click();
    QCOMPARE(v.q.estado(), Consulta::Estado::Editando);
    v.grabar();

    const QVariant guardado = notasEnOtra(bd, 2);
    QVERIFY(plataforma::EsRtf(guardado.toString()));
    QTextDocument leido;
    plataforma::LeerRtf(guardado.toString(), &leido);
    QCOMPARE(leido.toPlainText(), QString("Llamar el lunes\nsin falta"));
    QVERIFY(!negritaEn(&leido, 9));
    QVERIFY(negritaEn(&leido, 10));
    QVERIFY(negritaEn(&leido, 14));
    QVERIFY(!negritaEn(&leido, 17));

    // Back on screen after reading the rows again.
    v.q.reabrir();
    QVERIFY(v.q.irAFila(1));
    QVERIFY(negritaEn(e->document(), 12));
    QVERIFY(!negritaEn(e->document(), 2));
    QCOMPARE(v.q.estado(), Consulta::Estado::Navegando);
}

void TestNotas::notaSinTocarNoSeReescribe()
{
    prueba::BaseDatosPrueba bd;
    sembrar();
    prueba::Respuestas r;
    Ventana v;
    QVERIFY(v.q.irAFila(0));
    // Another box of the row is changed and saved: the Windows note stays as it was written.
    v.nombre.setFocus();
    v.nombre.selectAll();
    QTest::keyClicks(&v.nombre, "ANA MARIA");
    QCOMPARE(v.q.estado(), Consulta::Estado::Editando);
    v.grabar();
    QCOMPARE(bd.segundaConexion()->escalar("SELECT APEYNOM FROM CLIENTES_CON WHERE CODIGO = 1").toString(),
             QString("ANA MARIA"));
    QCOMPARE(notasEnOtra(bd, 1).toString(), kNotaWindows);
    // The plain-text note too.
    QVERIFY(v.q.irAFila(1));
    v.nombre.selectAll();
    QTest::keyClicks(&v.nombre, "LUIS P");
    v.grabar();
    QCOMPARE(notasEnOtra(bd, 2).toString(), QString("Llamar el lunes\r\nsin falta"));
}

void TestNotas::cancelarVuelveALaNota()
{
    prueba::BaseDatosPrueba bd;
    sembrar();
    prueba::Respuestas r;
    Ventana v;
    QTextEdit* e = v.notas.editor();
    QVERIFY(v.q.irAFila(3));
    caretEn(e, 0);
    teclear(e, "Urgente. ");
    QVERIFY(e->toPlainText().startsWith("Urgente. Vista"));
    v.q.cancelar();
    QCOMPARE(v.q.estado(), Consulta::Estado::Navegando);
    QVERIFY(e->toPlainText().startsWith("Vista en la Audiencia"));
    // Nothing typed before can be undone into the note shown again.
    QVERIFY(!e->document()->isUndoAvailable());

    // Saving what was typed leaves the editor as it is, caret included.
    caretEn(e, 0);
    teclear(e, "Hoy: ");
    QCOMPARE(e->textCursor().position(), 5);
    v.grabar();
    QCOMPARE(e->textCursor().position(), 5);
    QVERIFY(e->toPlainText().startsWith("Hoy: Vista"));
    QCOMPARE(v.q.estado(), Consulta::Estado::Navegando);
}

void TestNotas::sinFilaQueEditarNoSeQuedaLoTecleado()
{
    prueba::BaseDatosPrueba bd;
    sembrar();
    prueba::Respuestas r;
    Ventana v;
    QTextEdit* e = v.notas.editor();
    v.q.cerrar();
    QVERIFY(e->toPlainText().isEmpty());
    teclear(e, "perdido");
    // The data set refused: once the keystroke is over the editor shows the field again.
    QTRY_VERIFY(e->toPlainText().isEmpty());
    QVERIFY(!v.q.activa());
}

PLEITORA_QTEST_MAIN(TestNotas)
#include "tst_notas.moc"
