// The mail window's HTML editor; see correo_editor.h.
#include "correo_editor.h"

#include "correo_texto.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

THTMLed::THTMLed(QWidget* padre)
    : QWidget(padre), m_barra(new QToolBar(this)), m_texto(new QTextEdit(this)), m_fuente(new QFontComboBox(this)),
      m_tamano(new QSpinBox(this))
{
    // The bar's controls are found again by these object names: seguirFormato looks the bold,
    // italic and underline actions up by name, so a renamed action no longer follows the cursor.
    m_barra->setObjectName(QStringLiteral("FormatBar"));
    m_texto->setObjectName(QStringLiteral("EditorTexto"));
    m_texto->setAcceptRichText(true);
    m_fuente->setObjectName(QStringLiteral("FontName"));
    m_tamano->setObjectName(QStringLiteral("FontSize"));
    // The size box takes 6 to 72 points and starts at 10. seguirFormato later sets it to the
    // rounded size at the cursor, so a 10.4 point run shows as 10.
    m_tamano->setRange(6, 72);
    m_tamano->setValue(10);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_barra);
    l->addWidget(m_texto);

    m_barra->addWidget(m_fuente);
    m_barra->addWidget(m_tamano);
    // Picking a font or a size changes only that one attribute of the selection, or of the word
    // under the cursor, through cambiarFormato.
    connect(m_fuente, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        cambiarFormato([&](QTextCharFormat& c) { c.setFontFamilies({f.family()}); });
    });
    connect(m_tamano, &QSpinBox::valueChanged, this, [this](int t) {
        cambiarFormato([&](QTextCharFormat& c) { c.setFontPointSize(t); });
    });

    // accion adds a text button to the bar, names it so it can be looked up later, and connects
    // its triggered signal to the given step. Checkable buttons pass their new checked state to
    // the step as the bool.
    auto accion = [this](const char* nombre, const QString& texto, bool marcable, auto paso) {
        auto* a = m_barra->addAction(texto);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setCheckable(marcable);
        connect(a, &QAction::triggered, this, paso);
        return a;
    };
    // Bold, italic and underline apply the button's new checked state to the whole selection.
    // Unchecking bold sets normal weight, so a mixed selection ends up with one weight throughout.
    accion("BoldBtn", QStringLiteral("N"), true, [this](bool b) {
        cambiarFormato([&](QTextCharFormat& c) { c.setFontWeight(b ? QFont::Bold : QFont::Normal); });
    })->setToolTip(QStringLiteral("Negrita"));
    accion("ItalicBtn", QStringLiteral("K"), true, [this](bool b) {
        cambiarFormato([&](QTextCharFormat& c) { c.setFontItalic(b); });
    })->setToolTip(QStringLiteral("Cursiva"));
    accion("UnderlineBtn", QStringLiteral("S"), true, [this](bool b) {
        cambiarFormato([&](QTextCharFormat& c) { c.setFontUnderline(b); });
    })->setToolTip(QStringLiteral("Subrayado"));
    // A cancelled colour dialog returns an invalid colour, and then the text is left unchanged.
    accion("ColorBtn", QStringLiteral("Color"), false, [this] {
        const QColor c = QColorDialog::getColor(m_texto->textColor(), this);
        if (c.isValid()) cambiarFormato([&](QTextCharFormat& f) { f.setForeground(c); });
    })->setToolTip(QStringLiteral("Color del texto"));
    m_barra->addSeparator();
    // Alignment applies to every paragraph the cursor or selection touches, not to single
    // characters.
    accion("LeftBtn", QStringLiteral("Izq."), false, [this] { m_texto->setAlignment(Qt::AlignLeft); })
        ->setToolTip(QStringLiteral("Alinear a la izquierda"));
    accion("CenterBtn", QStringLiteral("Centro"), false, [this] { m_texto->setAlignment(Qt::AlignHCenter); })
        ->setToolTip(QStringLiteral("Centrar"));
    accion("RightBtn", QStringLiteral("Der."), false, [this] { m_texto->setAlignment(Qt::AlignRight); })
        ->setToolTip(QStringLiteral("Alinear a la derecha"));
    // Bullets toggle. Inside a list, the current paragraph leaves the list and its indent goes
    // back to 0, so it does not stay shifted where the list put it. Outside a list, a disc list is
    // made from the paragraph.
    accion("BulletsBtn", QStringLiteral("Viñetas"), false, [this] {
        QTextCursor c = m_texto->textCursor();
        if (QTextList* lista = c.currentList()) {
            QTextBlockFormat b = c.blockFormat();
            lista->remove(c.block());
            b.setIndent(0);
            c.setBlockFormat(b);
        } else {
            c.createList(QTextListFormat::ListDisc);
        }
    })->setToolTip(QStringLiteral("Viñetas"));

    // Every change of the format at the cursor, including a plain cursor move into differently
    // formatted text, refreshes the bar.
    connect(m_texto, &QTextEdit::currentCharFormatChanged, this, [this] { seguirFormato(); });
}

// The format holds only the attribute the step set, and merging keeps every other attribute of the
// text. With no selection, the word under the cursor is used: with the cursor inside "hola", Bold
// makes the whole word bold. Merging into the current char format as well makes the text typed
// next take the change.
void THTMLed::cambiarFormato(const std::function<void(QTextCharFormat&)>& cambio)
{
    QTextCharFormat f;
    cambio(f);
    QTextCursor c = m_texto->textCursor();
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    m_texto->mergeCurrentCharFormat(f);
}

// The bar shows the attributes of the text at the cursor.
void THTMLed::seguirFormato()
{
    const QTextCharFormat f = m_texto->currentCharFormat();
    // The blockers keep setCurrentFont and setValue from emitting their signals, which would
    // otherwise apply the shown font and size back onto the text. setChecked on the actions emits
    // toggled, not triggered, so it does not reach cambiarFormato either.
    const QSignalBlocker b1(m_fuente), b2(m_tamano);
    // An empty family list or a size of 0 means the text at the cursor does not set that
    // attribute, and the bar keeps what it already showed.
    if (!f.fontFamilies().toStringList().isEmpty()) m_fuente->setCurrentFont(QFont(f.fontFamilies().toStringList().first()));
    if (f.fontPointSize() > 0) m_tamano->setValue(qRound(f.fontPointSize()));
    for (QAction* a : m_barra->actions()) {
        // Bold is shown for any weight from Bold upwards, so heavier weights also tick the button.
        if (a->objectName() == QLatin1String("BoldBtn")) a->setChecked(f.fontWeight() >= QFont::Bold);
        else if (a->objectName() == QLatin1String("ItalicBtn")) a->setChecked(f.fontItalic());
        else if (a->objectName() == QLatin1String("UnderlineBtn")) a->setChecked(f.fontUnderline());
    }
}

// The raw toHtml output, document type line and editor marker included.
QString THTMLed::allHTML() const { return m_texto->toHtml(); }

QString THTMLed::DocumentHTML() const
{
    QString h = m_texto->toHtml();
    // Neither the document type line nor the editor's own marker mean anything to a mail reader.
    if (h.startsWith(QLatin1String("<!DOCTYPE"))) {
        qsizetype fin = h.indexOf(QLatin1Char('>'));
        if (fin >= 0 && fin + 1 < h.size() && h.at(fin + 1) == QLatin1Char('\n')) ++fin;
        h.remove(0, fin + 1);
    }
    // Only this exact spelling of the marker is removed.
    h.remove(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />"));
    return h;
}

QString THTMLed::DocumentText() const { return m_texto->toPlainText(); }

bool THTMLed::Open_document(const QString& ruta, bool openEntireDoc, QString* error)
{
    (void)openEntireDoc;
    auto fallar = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    // The path is trimmed first. Text counts as a URL only with a scheme longer than one letter,
    // so a drive path such as "C:/x" is taken as a file path. Any scheme other than a local file
    // is refused.
    QString fichero = ruta.trimmed();
    const QUrl url(fichero);
    if (url.isValid() && url.scheme().size() > 1) {
        if (!url.isLocalFile()) return fallar(QStringLiteral("No se pueden abrir documentos de internet: %1").arg(fichero));
        fichero = url.toLocalFile();
    }
    QFile f(fichero);
    // An empty path, a missing file and an unreadable file each give their own message in *error.
    // On any failure the document is left as it was.
    if (fichero.isEmpty() || !f.exists()) return fallar(QStringLiteral("No se encuentra el fichero %1").arg(ruta.trimmed()));
    if (!f.open(QIODevice::ReadOnly)) return fallar(QStringLiteral("No se puede leer el fichero %1: %2").arg(fichero, f.errorString()));
    QString html = correo::DecodificarTexto(f.readAll());
    // Message files end in a line break of their own, which is no text of the document.
    while (html.endsWith(QLatin1Char('\n')) || html.endsWith(QLatin1Char('\r'))) html.chop(1);
    // The base URL is the file's folder with a trailing slash. Relative picture paths such as
    // "img/a.png" then resolve beside the file; without the slash, the last folder would be
    // treated as a file name and dropped.
    m_texto->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(fichero).absolutePath() + QLatin1Char('/')));
    m_texto->setHtml(html);
    return true;
}

void THTMLed::setHTML(const QString& html) { m_texto->setHtml(html); }

void THTMLed::limpiar() { m_texto->clear(); }

// A document holding only spaces or line breaks counts as empty.
bool THTMLed::vacio() const { return m_texto->toPlainText().trimmed().isEmpty(); }
