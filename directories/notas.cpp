// The notes editor with its formatting bar: see notas.h.
#include "notas.h"

#include "core/dataset/enlazador.h"
#include "core/util/utilidades.h"
#include "platform/rtf.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// The sixteen fixed colours of both menus, as Windows colour values (blue-green-red); the
// seventeenth item is "Automatic", a system colour.
constexpr uint32_t kColoresMenu[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                       0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                       0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

constexpr char kPropColor[] = "colorWindows";
constexpr char kPropTag[] = "tag";

bool esSistema(uint32_t c) { return (c & 0xFF000000u) != 0; }

// Swaps the byte order: the low byte becomes red, the next green and the third blue, so 0x123456
// gives red 0x56, green 0x34 and blue 0x12. The top byte is ignored, so a system value must be
// caught by esSistema first.
QColor aQColor(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A colour swatch with a one-pixel frame in the menu's text colour.
QIcon muestraColor(const QColor& color, const QColor& marco)
{
    // A 20 by 14 pixmap whose top and bottom rows stay transparent. The frame colour fills rows 1
    // to 12, and the colour is inset by one pixel on every side, which leaves a one-pixel frame
    // around it.
    QPixmap p(20, 14);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.fillRect(QRect(0, 1, 20, 12), marco);
    pintor.fillRect(QRect(1, 2, 18, 10), color);
    return QIcon(p);
}

// The glyphs of the bar when the desktop's theme has none.
QIcon glifo(const QString& tema, const std::function<void(QPainter&)>& dibujar)
{
    // A theme icon is preferred. Only without one is the 16 by 16 glyph drawn, matching the icon
    // size the bar is given in the constructor.
    if (QIcon::hasThemeIcon(tema)) return QIcon::fromTheme(tema);
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    dibujar(pintor);
    return QIcon(p);
}

QIcon glifoLetra(const QString& tema, const QString& letra, bool negrita, bool cursiva, bool subrayada)
{
    // The lambda captures by reference, which works because glifo calls it before returning.
    return glifo(tema, [&](QPainter& p) {
        QFont f(QStringLiteral("Serif"));
        f.setPixelSize(13);
        f.setBold(negrita);
        f.setItalic(cursiva);
        f.setUnderline(subrayada);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letra);
    });
}

QIcon glifoAlineacion(const QString& tema, Qt::Alignment a)
{
    return glifo(tema, [a](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        const int anchos[] = {14, 10, 14, 8, 12};
        for (int i = 0; i < 5; ++i) {
            const int w = anchos[i];
            // Centred lines start at 1 + (14 - w) / 2, right-aligned lines end at 15 and
            // left-aligned lines start at 1. For w = 10 that is x = 3 centred and x = 5 right; the
            // five lines go every 3 pixels from y = 2 to y = 14.
            const int x = a & Qt::AlignHCenter ? 1 + (14 - w) / 2 : (a & Qt::AlignRight ? 15 - w : 1);
            p.drawLine(x, 2 + i * 3, x + w, 2 + i * 3);
        }
    });
}

QToolButton* boton(QToolBar* barra, const char* nombre, const QString& titulo, const QString& pista,
                   const QIcon& icono)
{
    auto* b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(titulo);
    b->setToolTip(pista);
    b->setIcon(icono);
    b->setAutoRaise(true);
    // No focus, so a click on a bar button leaves the keyboard focus and the selection in the
    // editor.
    b->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(b);
    return b;
}

} // namespace

EditorNotas::EditorNotas(QWidget* padre) : QWidget(padre)
{
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    FormatBar = new QToolBar(this);
    FormatBar->setObjectName(QStringLiteral("FormatBar"));
    FormatBar->setWindowTitle(QStringLiteral("Format"));
    FormatBar->setIconSize(QSize(16, 16));
    FormatBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    capa->addWidget(FormatBar);

    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    Editor->setTabChangesFocus(true);
    // Stretch 1: the editor takes all the height the bar leaves.
    capa->addWidget(Editor, 1);

    // Font name: any installed font, or a name typed freely; it applies when chosen or confirmed
    // with Enter, not at every letter typed.
    FontName = new QFontComboBox(FormatBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    // Typed names are not added to the list of fonts.
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setFocusPolicy(Qt::ClickFocus);
    FontName->setCurrentFont(Editor->document()->defaultFont());
    FormatBar->addWidget(FontName);
    // A name picked from the list and a name confirmed with Enter both reach FontNameChange.
    connect(FontName, &QComboBox::textActivated, this, [this] { FontNameChange(); });
    connect(FontName->lineEdit(), &QLineEdit::returnPressed, this, [this] { FontNameChange(); });

    // Size in points: applies when confirmed, not at every digit typed.
    FontSize = new QSpinBox(FormatBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // 0 is allowed as a value, but FontSizeChange ignores it.
    FontSize->setRange(0, 1638);
    FontSize->setKeyboardTracking(false);
    FontSize->setFocusPolicy(Qt::ClickFocus);
    {
        const QFont f = Editor->document()->defaultFont();
        // A default font set in pixels has no point size (pointSize() is not positive), so 10 is
        // shown. This is set before the connect below, so it formats nothing.
        FontSize->setValue(f.pointSize() > 0 ? f.pointSize() : 10);
    }
    FormatBar->addWidget(FontSize);
    connect(FontSize, &QSpinBox::valueChanged, this, [this] { FontSizeChange(); });

    FormatBar->addSeparator();
    BoldBtn = boton(FormatBar, "BoldBtn", QStringLiteral("Bold"), QStringLiteral("Negrita"),
                    glifoLetra(QStringLiteral("format-text-bold"), QStringLiteral("N"), true, false, false));
    ItalicBtn = boton(FormatBar, "ItalicBtn", QStringLiteral("Italic"), QStringLiteral("Cursiva"),
                      glifoLetra(QStringLiteral("format-text-italic"), QStringLiteral("K"), false, true, false));
    UnderlineBtn = boton(FormatBar, "UnderlineBtn", QStringLiteral("Underline"), QStringLiteral("Subrrayado"),
                         glifoLetra(QStringLiteral("format-text-underline"), QStringLiteral("S"), false, false, true));
    // Checkable, so each click handler reads the state the click has just left.
    for (QToolButton* b : {BoldBtn, ItalicBtn, UnderlineBtn}) b->setCheckable(true);
    connect(BoldBtn, &QToolButton::clicked, this, [this] { BoldBtnClick(); });
    connect(ItalicBtn, &QToolButton::clicked, this, [this] { ItalicBtnClick(); });
    connect(UnderlineBtn, &QToolButton::clicked, this, [this] { UnderlineBtnClick(); });

    FormatBar->addSeparator();
    ColorMenu = new QMenu(this);
    ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    BackgroundMenu = new QMenu(this);
    BackgroundMenu->setObjectName(QStringLiteral("BackgroundMenu"));
    ColorBtn = boton(FormatBar, "ColorBtn", QStringLiteral("Color"), QStringLiteral("Color del texto marcado"),
                     glifo(QStringLiteral("format-text-color"), [](QPainter& p) {
                         QFont f(QStringLiteral("Sans Serif"));
                         f.setPixelSize(11);
                         f.setBold(true);
                         p.setFont(f);
                         p.setPen(Qt::black);
                         p.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
                         p.fillRect(QRect(2, 12, 12, 3), Qt::red);
                     }));
    BackgroundBtn = boton(FormatBar, "BackgroundBtn", QStringLiteral("Background"), QStringLiteral("Color del fondo"),
                          glifo(QStringLiteral("format-fill-color"), [](QPainter& p) {
                              p.fillRect(QRect(1, 1, 14, 14), Qt::black);
                              p.fillRect(QRect(2, 2, 12, 12), Qt::yellow);
                          }));
    ColorBtn->setMenu(ColorMenu);
    BackgroundBtn->setMenu(BackgroundMenu);
    // A click opens the menu itself; these buttons have no action of their own.
    ColorBtn->setPopupMode(QToolButton::InstantPopup);
    BackgroundBtn->setPopupMode(QToolButton::InstantPopup);
    // The check marks are worked out again from the current text each time a menu opens.
    connect(ColorMenu, &QMenu::aboutToShow, this, [this] { ColorMenuPopup(); });
    connect(BackgroundMenu, &QMenu::aboutToShow, this, [this] { BackgroundMenuPopup(); });

    // Alignment: one button down at a time; the tag is the alignment code (0 left, 1 right,
    // 2 centre).
    FormatBar->addSeparator();
    LeftBtn = boton(FormatBar, "LeftBtn", QStringLiteral("Align Left"), QStringLiteral("Alineamiento a la izquierda"),
                    glifoAlineacion(QStringLiteral("format-justify-left"), Qt::AlignLeft));
    CenterBtn = boton(FormatBar, "CenterBtn", QStringLiteral("Center"), QStringLiteral("Alineamiento centrado"),
                      glifoAlineacion(QStringLiteral("format-justify-center"), Qt::AlignHCenter));
    RightBtn = boton(FormatBar, "RightBtn", QStringLiteral("Align Right"), QStringLiteral("Alineamiento a la derecha"),
                     glifoAlineacion(QStringLiteral("format-justify-right"), Qt::AlignRight));
    // The codes do not follow the button order: right is 1 and centre is 2. alinear reads them the
    // same way.
    LeftBtn->setProperty(kPropTag, 0);
    RightBtn->setProperty(kPropTag, 1);
    CenterBtn->setProperty(kPropTag, 2);
    auto* grupoAlineacion = new QButtonGroup(this);
    grupoAlineacion->setExclusive(true);
    for (QToolButton* b : {LeftBtn, CenterBtn, RightBtn}) {
        b->setCheckable(true);
        grupoAlineacion->addButton(b);
    }
    // Left starts down. The group keeps exactly one alignment button down from here on.
    LeftBtn->setChecked(true);
    connect(LeftBtn, &QToolButton::clicked, this, [this] { LeftBtnClick(); });
    connect(CenterBtn, &QToolButton::clicked, this, [this] { CenterBtnClick(); });
    connect(RightBtn, &QToolButton::clicked, this, [this] { RightBtnClick(); });

    CrearMenusColor();

    // Every change to the document, whether typed, formatted or loaded, passes through
    // documentoCambiado, which ignores loads.
    connect(Editor->document(), &QTextDocument::contentsChanged, this, &EditorNotas::documentoCambiado);
}

// The document goes with the editor after this object: it must not report changes to it then.
EditorNotas::~EditorNotas() { disconnect(Editor->document(), nullptr, this, nullptr); }

// ---------------------------------------------------------------- colour menus

void EditorNotas::llenarMenu(QMenu* menu, QActionGroup*& grupo, uint32_t automatico,
                             void (EditorNotas::*accion)(QAction*))
{
    // clear() removes the old items. The old group is deleted explicitly and its replacement is
    // stored through the reference, so calling this again does not pile up groups.
    menu->clear();
    delete grupo;
    grupo = new QActionGroup(menu);
    // At most one item is checked, and none at all is allowed, for a colour that matches no item.
    grupo->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QColor marco = menu->palette().color(QPalette::WindowText);
    std::vector<uint32_t> colores(std::begin(kColoresMenu), std::end(kColoresMenu));
    // The sixteen fixed colours plus the menu's automatic value last: 17 items.
    colores.push_back(automatico);
    for (const uint32_t c : colores) {
        QAction* a = menu->addAction(NombreColor(c));
        a->setCheckable(true);
        a->setProperty(kPropColor, QVariant::fromValue(c));
        // A system value has no RGB of its own, so its swatch comes from this widget's palette:
        // Base for clWindow and WindowText for the others.
        const QColor muestra = !esSistema(c) ? aQColor(c)
                               : palette().color(c == colores::clWindow ? QPalette::Base : QPalette::WindowText);
        a->setIcon(muestraColor(muestra, marco));
        grupo->addAction(a);
        // The same filler serves both menus; the member pointer picks which handler an item calls.
        connect(a, &QAction::triggered, this, [this, a, accion] { (this->*accion)(a); });
    }
}

void EditorNotas::CrearMenusColor()
{
    // Automatic is clWindowText for the text colour and clWindow for the background.
    llenarMenu(ColorMenu, m_grupoColor, colores::clWindowText, &EditorNotas::ColorItemClick);
    llenarMenu(BackgroundMenu, m_grupoFondo, colores::clWindow, &EditorNotas::BackgroundItemClick);
}

std::optional<QRgb> EditorNotas::colorDeItem(const QAction* item)
{
    const uint32_t c = item->property(kPropColor).value<uint32_t>();
    // "Automatic" and any other system value map to nothing, as does text without a colour of its
    // own (colorDeBrocha), so marcarColor checks "Automatic" for uncoloured text.
    if (esSistema(c)) return std::nullopt;
    return aQColor(c).rgb();
}

namespace {
std::optional<QRgb> colorDeBrocha(const QTextCharFormat& f, QTextFormat::Property p)
{
    // Nothing when the format sets no brush, or sets one with NoBrush.
    if (!f.hasProperty(p)) return std::nullopt;
    const QBrush b = f.brushProperty(p);
    if (b.style() == Qt::NoBrush) return std::nullopt;
    return b.color().rgb();
}
} // namespace

void EditorNotas::marcarColor(QMenu* menu, std::optional<QRgb> actual)
{
    // Each item is compared as an optional: the item whose colour equals the current one is
    // checked. When no item matches, none is checked.
    for (QAction* a : menu->actions()) a->setChecked(colorDeItem(a) == actual);
}

void EditorNotas::ColorMenuPopup() { marcarColor(ColorMenu, colorDeBrocha(CurrText(), QTextFormat::ForegroundBrush)); }

void EditorNotas::BackgroundMenuPopup()
{
    marcarColor(BackgroundMenu, colorDeBrocha(CurrText(), QTextFormat::BackgroundBrush));
}

void EditorNotas::ColorItemClick(QAction* item)
{
    // With ExclusiveOptional, triggering an item that is already checked would uncheck it; this
    // keeps the chosen item checked.
    item->setChecked(true);
    const std::optional<QRgb> c = colorDeItem(item);
    cambiarFormato([c](QTextCharFormat& f) {
        // Automatic clears the foreground, so the text shows the system text colour rather than a
        // fixed one.
        if (c) f.setForeground(QColor::fromRgb(*c));
        else f.clearForeground();
    });
}

void EditorNotas::BackgroundItemClick(QAction* item)
{
    item->setChecked(true);
    const std::optional<QRgb> c = colorDeItem(item);
    cambiarFormato([c](QTextCharFormat& f) {
        if (c) f.setBackground(QColor::fromRgb(*c));
        else f.clearBackground();
    });
}

// ---------------------------------------------------------------- text attributes

QTextCharFormat EditorNotas::CurrText() const
{
    const QTextCursor c = Editor->textCursor();
    if (c.hasSelection()) {
        QTextCursor primero(Editor->document());
        // charFormat() reports the character before the cursor, so the position one past the
        // selection start yields the format of the first selected character.
        primero.setPosition(c.selectionStart() + 1);
        return primero.charFormat();
    }
    return Editor->currentCharFormat();
}

// Changes the current text attributes: every run of the selection keeps what the change does
// not touch; without a selection, the attributes of the text typed next.
void EditorNotas::cambiarFormato(const std::function<void(QTextCharFormat&)>& cambio)
{
    const QTextCursor cursor = Editor->textCursor();
    // Without a selection, only the format the next typed text takes changes; the document is left
    // as it is.
    if (!cursor.hasSelection()) {
        QTextCharFormat f = Editor->currentCharFormat();
        cambio(f);
        Editor->setCurrentCharFormat(f);
        return;
    }
    const int inicio = cursor.selectionStart();
    const int fin = cursor.selectionEnd();
    struct Tramo {
        int desde, hasta;
        QTextCharFormat formato;
    };
    // The runs are collected before anything is applied, because setCharFormat splits and merges
    // the fragments this loop walks. Each fragment is clipped to the selection; a selection from 5
    // to 12 over fragments 0–8 and 8–20 gives runs 5–8 and 8–12, each with its own format changed.
    std::vector<Tramo> tramos;
    QTextDocument* doc = Editor->document();
    // Blocks are walked until the first one that starts at or after the selection end.
    for (QTextBlock b = doc->findBlock(inicio); b.isValid() && b.position() < fin; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const int desde = std::max(fr.position(), inicio);
            const int hasta = std::min(fr.position() + fr.length(), fin);
            // Skips fragments that do not overlap the selection.
            if (desde >= hasta) continue;
            QTextCharFormat f = fr.charFormat();
            cambio(f);
            tramos.push_back({desde, hasta, f});
        }
    QTextCursor c(doc);
    // The whole change is one edit block, and so one undo step.
    c.beginEditBlock();
    for (const Tramo& t : tramos) {
        c.setPosition(t.desde);
        c.setPosition(t.hasta, QTextCursor::KeepAnchor);
        // The format is set, not merged. Each run keeps its other attributes because the change
        // began from that run's own format.
        c.setCharFormat(t.formato);
    }
    c.endEditBlock();
}

void EditorNotas::BoldBtnClick()
{
    const bool abajo = BoldBtn->isChecked();
    // The button's state after the click decides between bold and normal for every run alike, not
    // a toggle per run.
    cambiarFormato([abajo](QTextCharFormat& f) { f.setFontWeight(abajo ? QFont::Bold : QFont::Normal); });
}

void EditorNotas::ItalicBtnClick()
{
    const bool abajo = ItalicBtn->isChecked();
    cambiarFormato([abajo](QTextCharFormat& f) { f.setFontItalic(abajo); });
}

void EditorNotas::UnderlineBtnClick()
{
    const bool abajo = UnderlineBtn->isChecked();
    cambiarFormato([abajo](QTextCharFormat& f) { f.setFontUnderline(abajo); });
}

void EditorNotas::FontNameChange()
{
    const QString nombre = FontName->currentText().trimmed();
    // An empty or blank name changes nothing.
    if (nombre.isEmpty()) return;
    cambiarFormato([&nombre](QTextCharFormat& f) { f.setFontFamilies(QStringList{nombre}); });
}

void EditorNotas::FontSizeChange()
{
    const int puntos = FontSize->value();
    // 0, the spin box's minimum, is no size and changes nothing.
    if (puntos <= 0) return;
    cambiarFormato([puntos](QTextCharFormat& f) { f.setFontPointSize(puntos); });
}

// ---------------------------------------------------------------- alignment

void EditorNotas::alinear(int tag)
{
    switch (tag) {
    case 1: Editor->setAlignment(Qt::AlignRight); break;
    case 2: Editor->setAlignment(Qt::AlignHCenter); break;
    // Any code other than 1 or 2 aligns left.
    default: Editor->setAlignment(Qt::AlignLeft); break;
    }
}

// The button's code goes through the same switch as the other two buttons.
void EditorNotas::LeftBtnClick() { alinear(LeftBtn->property(kPropTag).toInt()); }
void EditorNotas::CenterBtnClick() { alinear(CenterBtn->property(kPropTag).toInt()); }
void EditorNotas::RightBtnClick() { alinear(RightBtn->property(kPropTag).toInt()); }

// ---------------------------------------------------------------- the stored note

QVariant EditorNotas::valor() const
{
    const QTextDocument* doc = Editor->document();
    // An empty document is stored as null, not as an RTF text with nothing in it.
    if (doc->isEmpty()) return QVariant();
    return plataforma::EscribirRtf(*doc);
}

void EditorNotas::mostrarValor(const QVariant& valor) { cargar(valor); }

void EditorNotas::cargar(const QVariant& valor)
{
    QTextDocument* doc = Editor->document();
    // While loading, documentoCambiado does nothing, so showing a row's note neither puts the row
    // into edit nor writes the field.
    m_cargando = true;
    // What was typed in another row (or before a cancel) cannot be undone into this note.
    doc->setUndoRedoEnabled(false);
    // A null field is read as an empty text, which clears the editor.
    plataforma::LeerRtf(valor.isNull() ? QString() : valor.toString(), doc);
    doc->setUndoRedoEnabled(true);
    // The editor starts unmodified with the cursor at the start of the note.
    doc->setModified(false);
    Editor->setTextCursor(QTextCursor(doc));
    m_cargando = false;
}

void EditorNotas::enlazar(Enlazador* enlazador, const QString& campo)
{
    m_enlazador = enlazador;
    m_campo = campo;
    // The callback runs each time the binder shows the field, such as on a change of row or a
    // cancel.
    enlazador->enlazar(Editor, campo, [this](const ValorCampo& v) {
        if (m_escribiendo) {
            // The data set refused what was typed: the note goes back to the field once the
            // editor has finished with the keystroke.
            const QVariant valor = v.valor();
            // The value is captured by copy because v may not outlive this call. Using this as the
            // timer's context means the reload is dropped if the editor is destroyed first.
            QTimer::singleShot(0, this, [this, valor] { cargar(valor); });
            return;
        }
        cargar(v.valor());
    });
}

void EditorNotas::documentoCambiado()
{
    // No write happens while loading, with no binder (the QPointer turns null if the binder is
    // destroyed) or while the editor is read-only.
    if (m_cargando || !m_enlazador || Editor->isReadOnly()) return;
    // The flag is set around the write, so the binder's callback can recognise a reply to this
    // write and defer it.
    m_escribiendo = true;
    m_enlazador->escribir(Editor, m_campo, valor());
    m_escribiendo = false;
}
