// The main window; see mainform.h.
#include "mainform.h"

#include "ui_mainform.h"

#include "barranavegacion.h"
#include "comandos.h"
#include "frmcalculadora.h"

#include "accounting/ejercicios.h"
#include "core/data/dm.h"
#include "core/report/impresora.h"
#include "core/startup/rutas.h"
#include "core/state/globales.h"
#include "core/ui/colores.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/users/usuarios.h"
#include "core/util/utilidades.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <exception>

// Set by the first main window built and cleared by that window's destructor, so a second
// TMainForm never replaces it.
TMainForm* MainForm = nullptr;

using comandos::Clase;
using comandos::Comando;

namespace {

// Used in the window title that panelejercicio writes, after "PLEITORA ".
const QString kTitulo = QStringLiteral("Gestión de Expedientes Jurídicos");
// Colour of the navigation pane (a Windows colour value, blue-green-red).
constexpr unsigned int kColorBarra = 11959894;

// What a flag of the logged-in user withholds when it is exactly 'S'.
enum class Retiene { Menu, Orden, Grupo };
// One rule of AplicarPermisos: a pointer to a field of TRegistroPersonal, read on the global
// `personal`, and the target it withholds. One flag may drive several rows, each with its own
// target.
struct Permiso {
    QString TRegistroPersonal::*flag;
    Retiene que;
    const char* nombre; // menu object name, command object name, navigation group
};
// Walked in order on each call of AplicarPermisos. A name with no menu, command or group behind it
// is passed over without notice.
const Permiso kPermisos[] = {
    {&TRegistroPersonal::OcultarConfiguracion, Retiene::Menu, "mnuConfiguracion"},
    {&TRegistroPersonal::OcultarTablas, Retiene::Menu, "mnuTablasAuxiliares"},
    {&TRegistroPersonal::OcultarDisenoPlantillas, Retiene::Orden, "acPlantillasClientes"},
    {&TRegistroPersonal::OcultarDisenoPlantillas, Retiene::Orden, "acPlantillasExpedientes"},
    {&TRegistroPersonal::OcultarDisenoPlantillas, Retiene::Orden, "acPlantillasContrarios"},
    {&TRegistroPersonal::ocultar_contabilidad, Retiene::Menu, "mnuContabilidad"},
    {&TRegistroPersonal::ocultar_contabilidad, Retiene::Grupo, "Contabilidad"},
    // The journal is also on the large-button toolbar: a user kept out of the accounting does
    // not reach it from there either.
    {&TRegistroPersonal::ocultar_contabilidad, Retiene::Orden, "acDiarioOperaciones"},
};

// A file under a folder as the folder is written: Windows-form folders join with '\'.
QString unirRuta(const QString& carpeta, const QString& parte)
{
    // For a folder that rutas::esFormaWindows accepts, the part's '/' become '\'. For example
    // "C:\Datos" with "manual/x.pdf" gives "C:\Datos\manual\x.pdf". Any other folder joins with
    // '/'.
    if (rutas::esFormaWindows(carpeta)) {
        QString p = parte;
        return carpeta + QLatin1Char('\\') + p.replace('/', '\\');
    }
    return carpeta + QLatin1Char('/') + parte;
}

// A shipped file or folder: in the program folder first, then beside the program's sources.
QString buscarInstalado(const QString& base, const QString& relativa, bool carpeta)
{
    // An empty base is skipped. The sources folder is searched only when the build defines
    // PLEITORA_SOURCE_DIR. The result is the first absolute path that exists as the asked kind
    // (folder or file), else an empty string.
    QStringList donde;
    if (!base.isEmpty()) donde << base;
#ifdef PLEITORA_SOURCE_DIR
    donde << QStringLiteral(PLEITORA_SOURCE_DIR);
#endif
    for (const QString& d : donde) {
        const QFileInfo f(QDir(d).filePath(relativa));
        if (carpeta ? f.isDir() : f.isFile()) return f.absoluteFilePath();
    }
    return QString();
}

// A standard picture at 16 and 32 pixels: the styles draw some only small, and the large
// buttons want them all alike.
QIcon iconoDe(const QStyle* estilo, QStyle::StandardPixmap sp)
{
    // A style may have no picture for sp; then both sizes are skipped and the icon stays empty.
    const QIcon base = estilo->standardIcon(sp);
    QIcon r;
    for (int lado : {16, 32}) {
        QPixmap px = base.pixmap(QSize(lado, lado));
        if (px.isNull()) continue;
        // Only a pixmap smaller than asked on both sides is enlarged, keeping its proportions. One
        // already at full size on either side is kept as it is.
        if (px.width() < lado && px.height() < lado)
            px = px.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        r.addPixmap(px);
    }
    return r;
}

} // namespace

// Empty when the manual is in neither place; ManualAyudaClick tells the user where it belongs.
QString FicheroManual()
{
    return buscarInstalado(RutaAplicacionBase, QStringLiteral("manual/manual_pleitora.pdf"), false);
}

// Holds, on its first line, the path of the background picture the user chose. CargarFondo reads
// it and GuardarFondo writes it.
QString FicheroFondo() { return RutaAplicacion + QStringLiteral("/fondo.dat"); }

// With no "fondos" folder the file dialog opens in the program folder itself.
QString CarpetaFondos()
{
    const QString f = buscarInstalado(RutaAplicacion, QStringLiteral("fondos"), true);
    return f.isEmpty() ? RutaAplicacion : f;
}

// crearComandos runs before crearIdioma, so the language combo lands after the bottom bar's
// buttons. actualizarComandos then disables every command without a function before any user logs
// in. Permissions are applied later, from the start routines.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainForm"));
    setContextMenuPolicy(Qt::NoContextMenu); // the bars are not the user's to hide
    setAreaMdi(ui->areaMdi);

    // The navigation pane goes at position 0 of the central layout, left of the MDI area, at a
    // fixed 150-pixel width.
    m_barra = new TBarraNavegacion(ui->panelCentral);
    m_barra->setFixedWidth(150);
    QPalette pal = m_barra->palette();
    const QColor azul = colorWindows(kColorBarra);
    pal.setColor(QPalette::Window, azul);
    pal.setColor(QPalette::Base, azul);
    pal.setColor(QPalette::Button, azul.darker(125));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    // Disabled items are drawn in a lighter shade of the pane colour, so commands without a window
    // stand out from live ones.
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, azul.lighter(150));
    m_barra->setPalette(pal);
    m_barra->setAutoFillBackground(true);
    m_barra->widget()->setAutoFillBackground(true);
    ui->layoutCentral->insertWidget(0, m_barra);

    crearBarraEstado();
    crearComandos();
    crearIdioma();
    actualizarComandos();
    if (!comandos::GruposNavegacion().isEmpty()) m_barra->setGrupoAbierto(comandos::GruposNavegacion().first(), true);

    m_fondo = fondoDiseno();
    // The viewport filter repaints the scaled background on each resize; the first paint happens
    // right away.
    ui->areaMdi->viewport()->installEventFilter(this);
    pintarFondo();

    m_reloj = new QTimer(this);
    m_reloj->setObjectName(QStringLiteral("Reloj"));
    // Single-shot, 200 ms. It is started only through the programarReloj callback handed to the
    // start routine, and RelojTimer runs the deferred work once per start.
    m_reloj->setSingleShot(true);
    m_reloj->setInterval(200);
    connect(m_reloj, &QTimer::timeout, this, &TMainForm::RelojTimer);

    if (!MainForm) MainForm = this;
}

TMainForm::~TMainForm()
{
    if (MainForm == this) MainForm = nullptr;
}

QMdiArea* TMainForm::area() const { return ui->areaMdi; }
QStatusBar* TMainForm::Estado() const { return ui->Estado; }
QToolBar* TMainForm::botones() const { return ui->botones; }
QToolBar* TMainForm::barraInferior() const { return ui->barraInferior; }
// Indexes 0 to 4, the five status panels. Any other index gives null.
QLabel* TMainForm::panel(int i) const { return (i >= 0 && i < 5) ? m_paneles[i] : nullptr; }

QList<QAction*> TMainForm::acciones(const QString& objeto) const { return m_acciones.value(objeto); }

// m_menus is keyed by menu path, so a lookup by object name walks every menu. The first menu with
// that name wins.
QMenu* TMainForm::menu(const QString& objeto) const
{
    for (QMenu* m : m_menus)
        if (m->objectName() == objeto) return m;
    return nullptr;
}

// ---------------------------------------------------------------- building

namespace {

// A panel of the status bar: its design width while the window has room for it; on a narrower
// screen the panels that carry no data of the program give way, and the others keep their
// width and their whole text.
class PanelEstado : public QLabel {
public:
    // ancho is the design width; cedeAncho lets the panel shrink to nothing when the bar runs
    // short of room.
    PanelEstado(int ancho, bool cedeAncho, QWidget* padre) : QLabel(padre), m_ancho(ancho), m_cedeAncho(cedeAncho) {}
    QSize sizeHint() const override { return {m_ancho, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override
    {
        const QSize texto = QLabel::minimumSizeHint();
        // A panel that gives way can shrink to 0. The others never go below the larger of their
        // design width and their text. For example, panel 4 (design 50) holding a text 180 pixels
        // wide keeps 180.
        return {m_cedeAncho ? 0 : std::max(m_ancho, texto.width()), texto.height()};
    }

private:
    int m_ancho;
    bool m_cedeAncho;
};

} // namespace

void TMainForm::crearBarraEstado()
{
    // Design widths of the five panels, left to right.
    static const int anchos[5] = {220, 320, 250, 300, 50};
    QFont letra(QStringLiteral("Verdana"));
    letra.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    letra.setPointSize(8);
    for (int i = 0; i < 5; ++i) {
        // Panels 1 and 2 carry nothing of the program; the last one reaches the right edge of
        // the bar and is never narrower than its text (the fiscal year).
        auto* p = new PanelEstado(anchos[i], i == 1 || i == 2, ui->Estado);
        p->setObjectName(QStringLiteral("panel%1").arg(i));
        p->setFont(letra);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 4) {
            // Stretch 1 and MinimumExpanding give this panel all the width left over, up to the
            // bar's right edge.
            p->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
            ui->Estado->addWidget(p, 1);
        } else {
            p->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            ui->Estado->addWidget(p);
        }
        m_paneles[i] = p;
    }
    m_paneles[0]->setText(QStringLiteral("Gestión de Expedientes Jurídicos 7.0"));
}

// Menus are memoised under their path joined with " > ". A missing parent is created first, by
// recursion. So a sub-menu is appended to its parent when something under it is first placed,
// which is where the first command under it sits in the table.
QMenu* TMainForm::menuDe(const QStringList& ruta)
{
    const QString clave = ruta.join(QStringLiteral(" > "));
    if (QMenu* m = m_menus.value(clave)) return m;
    QString objeto;
    // The object name comes from the TablaMenus row with the same steps; a later matching row
    // overrides an earlier one, and with no row it stays empty.
    for (const comandos::Menu& m : comandos::TablaMenus())
        if (comandos::PasosMenu(m.ruta) == ruta) objeto = m.objeto;
    QMenu* m = nullptr;
    if (ruta.size() == 1) {
        m = menuBar()->addMenu(ruta.first());
    } else {
        QMenu* padre = menuDe(ruta.mid(0, ruta.size() - 1));
        m = padre->addMenu(ruta.last());
    }
    m->setObjectName(objeto);
    m_menus.insert(clave, m);
    return m;
}

// Every action of a command, from menus and bars alike, is filed under the row's object name. That
// lets actualizarComandos enable or disable all of them together. The picture is set only when the
// row names one.
QAction* TMainForm::nuevaAccion(const Comando& c, const QString& texto, const QString& objeto)
{
    auto* a = new QAction(texto, this);
    a->setObjectName(objeto);
    if (c.icono != QStyle::SP_CustomBase) a->setIcon(iconoDe(style(), c.icono));
    // The table lives as long as the program, so the row can be kept by reference.
    connect(a, &QAction::triggered, this, [this, &c] { ejecutar(c); });
    m_acciones[c.objeto].append(a);
    return a;
}

// Top-level menus are created first, in TablaMenus order, so the menu bar follows that table
// rather than the order commands first reach each menu.
void TMainForm::crearComandos()
{
    // The menu bar in its order; sub-menus, entries, titles and separators in the table's order.
    for (const comandos::Menu& m : comandos::TablaMenus())
        if (comandos::PasosMenu(m.ruta).size() == 1) menuDe(comandos::PasosMenu(m.ruta));

    // Appended to a command's object name from its second menu on: the second menu gives
    // acAgenda2, the third acAgenda3.
    const QString sufijo = QStringLiteral("%1");
    for (const Comando& c : comandos::TablaComandos()) {
        for (int i = 0; i < c.menus.size(); ++i) {
            const QStringList pasos = comandos::PasosMenu(c.menus[i]);
            QMenu* m = menuDe(pasos.mid(0, pasos.size() - 1));
            // Separators and titles are placed once for each menu path of their row, in the
            // table's order among the commands.
            if (c.clase == Clase::Separador) {
                m->addSeparator();
            } else if (c.clase == Clase::Titulo) {
                // A title is a non-clickable widget action: a bold white label on the pane colour.
                // setText keeps its caption on the action too.
                auto* t = new QWidgetAction(m);
                auto* etiqueta = new QLabel(pasos.last());
                etiqueta->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: white; background: %1; "
                                                       "padding: 3px 10px; }")
                                            .arg(colorWindows(kColorBarra).name()));
                t->setDefaultWidget(etiqueta);
                t->setText(pasos.last());
                t->setObjectName(c.objeto);
                m->addAction(t);
            } else {
                // A command in several menus: acAgenda, acAgenda2...
                const QString objeto = i == 0 ? c.objeto : c.objeto + sufijo.arg(i + 1);
                m->addAction(nuevaAccion(c, pasos.last(), objeto));
            }
        }
    }

    // The bars, each in its own order.
    auto enOrden = [](auto posicion) {
        QList<const Comando*> r;
        for (const Comando& c : comandos::TablaComandos())
            if (c.esOrden() && posicion(c) > 0) r << &c;
        std::stable_sort(r.begin(), r.end(), [&](const Comando* a, const Comando* b) { return posicion(*a) < posicion(*b); });
        return r;
    };
    const QString base = QStringLiteral("%1%2");
    for (const Comando* c : enOrden([](const Comando& c) { return c.botones.orden; }))
        ui->botones->addAction(nuevaAccion(*c, c->botones.texto, base.arg(QStringLiteral("bot"), c->objeto.mid(2))));
    for (const Comando* c : enOrden([](const Comando& c) { return c.inferior.orden; }))
        ui->barraInferior->addAction(nuevaAccion(*c, c->inferior.texto, base.arg(QStringLiteral("inf"), c->objeto.mid(2))));
    // Groups are added in GruposNavegacion order. Each lambda gives position 0 to items of other
    // groups, so every item lands only in its own group.
    for (const QString& g : comandos::GruposNavegacion()) {
        m_barra->agregarGrupo(g);
        for (const Comando* c : enOrden([&g](const Comando& c) { return c.navegacion.grupo == g ? c.navegacion.orden : 0; }))
            m_barra->agregarElemento(g, nuevaAccion(*c, c->navegacion.texto, base.arg(QStringLiteral("nav"), c->objeto.mid(2))));
    }
}

// Appended after the bottom bar's command buttons, behind a separator and a " Idioma " label.
void TMainForm::crearIdioma()
{
    ui->barraInferior->addSeparator();
    auto* etiqueta = new QLabel(QStringLiteral(" Idioma "), ui->barraInferior);
    ui->barraInferior->addWidget(etiqueta);
    // The program runs in Castilian: the combo shows the choice and nothing else follows.
    m_idioma = new QComboBox(ui->barraInferior);
    m_idioma->setObjectName(QStringLiteral("Idioma"));
    m_idioma->addItems({QStringLiteral("Castellano"), QStringLiteral("Catalán")});
    m_idioma->setPlaceholderText(QStringLiteral("Castellano"));
    // No item is selected and the placeholder shows "Castellano", so the start routine reads index
    // -1 through indiceIdioma until the user picks one.
    m_idioma->setCurrentIndex(-1);
    m_idioma->setMinimumWidth(110);
    ui->barraInferior->addWidget(m_idioma);
}

// A command is enabled only when it has a function and the current user's flags do not withhold
// it. Titles and separators are skipped.
void TMainForm::actualizarComandos()
{
    for (const Comando& c : comandos::TablaComandos()) {
        if (!c.esOrden()) continue;
        const bool activo = c.disponible() && !m_retenidos.contains(c.objeto);
        for (QAction* a : m_acciones.value(c.objeto)) a->setEnabled(activo);
    }
}

void TMainForm::ejecutar(const Comando& c)
{
    // Only exceptions derived from std::exception become an error message; any other kind goes on
    // to the caller.
    if (!c.ejecutar) return; // never reached: such a command is disabled
    try {
        c.ejecutar(*this);
    } catch (const std::exception& e) {
        MostrarMensaje(QString::fromUtf8(e.what()), mtError, mbOk, 0);
    }
}

// ---------------------------------------------------------------- start-up

void TMainForm::showEvent(QShowEvent* e)
{
    // m_mostrada limits the start to the first show; later shows, such as restoring from
    // minimised, do nothing more.
    QMainWindow::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    // The start runs once the window is on screen, from the event loop (the log-in is modal).
    QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
}

// Callbacks that let ArrancarVentanaPrincipal reach parts of this window: panel 3, the language
// combo, the timer and the toolbar. rutinasVentana applies permissions, then the background, then
// the fiscal year.
VentanaArranque TMainForm::partesArranque()
{
    VentanaArranque v;
    v.panelUsuario = [this](const QString& t) { m_paneles[3]->setText(t); };
    v.indiceIdioma = [this] { return m_idioma->currentIndex(); };
    v.programarReloj = [this] { m_reloj->start(); };
    v.rutinasVentana = [this] {
        AplicarPermisos();
        CargarFondo();
        panelejercicio();
    };
    // 0 when the system reports no primary screen.
    v.alturaPantalla = [] {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->geometry().height() : 0;
    };
    v.ocultarBotones = [this] { ui->botones->hide(); };
    return v;
}

// Without the data module nothing starts: m_arranqueHecho stays false and no signal is sent.
void TMainForm::FormShow()
{
    if (!dm) return;
    m_resultado = ArrancarVentanaPrincipal(*dm, partesArranque());
    m_arranqueHecho = true;
    // Sent before any closing, so whoever listens sees the result even when the window closes
    // next.
    emit arranqueTerminado();
    if (m_resultado == ResultadoArranque::UsuarioRechazado) cerrarPorAccesoRechazado();
    else if (m_resultado == ResultadoArranque::Fallo) close();
}

void TMainForm::RelojTimer()
{
    m_reloj->stop();
    if (dm) TrabajoDiferido(*dm);
}

// close still goes through closeEvent, so each child window gets its own close handling.
void TMainForm::cerrarPorAccesoRechazado()
{
    showMinimized();
    close();
}

// ---------------------------------------------------------------- routines

void TMainForm::panelejercicio()
{
    // With no activated year the row is empty. EjercicioActivo becomes 0 and the panel and title
    // end with no year. " *CERRADO*" is added to both only when the trimmed CERRADO column is
    // exactly "S".
    const QVariantMap fila = dm->primeraFila(QStringLiteral("select ejercicio,cerrado from ejercicios where activado ='S' "));
    EjercicioActivo = fila.value(QStringLiteral("EJERCICIO")).toInt();
    const QString ano = fila.isEmpty() ? QString() : QString::number(EjercicioActivo);
    QString panel = QStringLiteral("EJERCICIO CONTABLE: ") + ano;
    QString titulo = QStringLiteral("PLEITORA ") + kTitulo + QStringLiteral(" | Ejercicio contable activo ") + ano;
    if (fila.value(QStringLiteral("CERRADO")).toString().trimmed() == QLatin1String("S")) {
        panel += QStringLiteral(" *CERRADO*");
        titulo += QStringLiteral(" *CERRADO*");
    }
    m_paneles[4]->setText(panel);
    setWindowTitle(titulo);
}

// The withheld set is rebuilt from scratch, so a previous user's restrictions never carry over. A
// withheld menu has its menu action disabled, greying the whole menu. A withheld group is hidden,
// and withheld commands are disabled through actualizarComandos.
void TMainForm::AplicarPermisos()
{
    m_retenidos.clear();
    for (const Permiso& p : kPermisos) {
        const bool retiene = restringe(personal.*(p.flag));
        const QString nombre = QLatin1String(p.nombre);
        switch (p.que) {
        case Retiene::Menu:
            if (QMenu* m = menu(nombre)) m->menuAction()->setEnabled(!retiene);
            break;
        case Retiene::Orden:
            if (retiene) m_retenidos.insert(nombre);
            break;
        case Retiene::Grupo: m_barra->setGrupoVisible(nombre, !retiene); break;
        }
    }
    actualizarComandos();
}

// ---------------------------------------------------------------- background

QImage TMainForm::fondoDiseno()
{
    // Drawn once and kept for the whole program: a 1024×768 diagonal gradient from a lighter shade
    // of the pane colour to the pane colour itself.
    static const QImage imagen = [] {
        QImage img(1024, 768, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, img.width(), img.height());
        g.setColorAt(0, colorWindows(kColorBarra).lighter(170));
        g.setColorAt(1, colorWindows(kColorBarra));
        p.fillRect(img.rect(), g);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(72);
        f.setBold(true);
        p.setFont(f);
        // White at alpha 70 of 255, so the name shows faintly on the gradient.
        p.setPen(QColor(255, 255, 255, 70));
        p.drawText(img.rect().adjusted(0, 0, -40, -30), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("PLEITORA"));
        return img;
    }();
    return imagen;
}

void TMainForm::pintarFondo()
{
    // Stretched to the viewport's exact size, ignoring proportions. An empty viewport, as before
    // the window is laid out, or a null picture paints nothing.
    const QSize tam = ui->areaMdi->viewport()->size();
    if (tam.isEmpty() || m_fondo.isNull()) return;
    ui->areaMdi->setBackground(
        QBrush(QPixmap::fromImage(m_fondo.scaled(tam, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
}

bool TMainForm::eventFilter(QObject* o, QEvent* e)
{
    // Only watches the viewport's resizes; the event still goes on to the base handling.
    if (o == ui->areaMdi->viewport() && e->type() == QEvent::Resize) pintarFondo();
    return QMainWindow::eventFilter(o, e);
}

// Called from the start routines and leaves m_fondo as it is unless a readable picture is found.
void TMainForm::CargarFondo()
{
    // Anything wrong with the stored choice leaves the design picture.
    QFile f(FicheroFondo());
    if (!f.open(QIODevice::ReadOnly)) return;
    QString linea = rutas::decodificar(f.readAll()).section(QLatin1Char('\n'), 0, 0);
    // Only the first line counts, with any '\r' removed and spaces trimmed. It must name an
    // existing file that loads as a picture.
    linea = linea.remove(QLatin1Char('\r')).trimmed();
    if (linea.isEmpty() || !QFileInfo(linea).isFile()) return;
    const QImage imagen(linea);
    if (imagen.isNull()) return;
    m_fondo = imagen;
    pintarFondo();
}

// The picture is shown before the choice is stored. If writing the file fails, the user is told
// and false is returned, but the picture stays for this session.
bool TMainForm::GuardarFondo(const QString& fichero)
{
    const QImage imagen(fichero);
    if (imagen.isNull()) {
        MostrarMensaje(QStringLiteral("No se puede cargar la imagen %1").arg(fichero), mtError, mbOk, 0);
        return false;
    }
    m_fondo = imagen;
    pintarFondo();
    QFile f(FicheroFondo());
    // Truncate replaces any previous choice; the path is written as UTF-8 followed by '\n', the
    // first line that CargarFondo reads back.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write((fichero + QLatin1Char('\n')).toUtf8()) < 0) {
        MostrarMensaje(QStringLiteral("No se puede guardar el fichero %1: %2").arg(FicheroFondo(), f.errorString()),
                       mtError, mbOk, 0);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- commands

void TMainForm::AltaUsuariosClick() { GestionUsuarios(); }

void TMainForm::CambiarUsuarioClick()
{
    // The previous user's windows close first, each with its own close question: the next
    // user must not work in windows his flags may withhold. One kept open cancels the change.
    if (!CerrarVentanasHijas()) return;
    // A rejected log-in here closes the whole program, like a rejection at start-up.
    if (!ValidarUsuario()) {
        cerrarPorAccesoRechazado();
        return;
    }
    AplicarPermisos();
    // The same panel the start routine writes through panelUsuario.
    m_paneles[3]->setText(QStringLiteral("USUARIO: ") + personal.Usuario);
}

void TMainForm::SalirClick()
{
    // close goes through closeEvent, which can still be stopped by a child window.
    if (MostrarMensaje(QStringLiteral("¿Desea salir de la aplicación?"), mtConfirmacion, mbSi | mbNo, 0) == mrSi) close();
}

void TMainForm::FondoPantallaClick()
{
    QFileDialog abrirfondos(this, QStringLiteral("Fondo de pantalla"), CarpetaFondos(),
                            // Both letter cases: file names on Linux are case-sensitive.
                            QStringLiteral("JPG (*.jpg *.JPG *.jpeg *.JPEG);;BMP (*.bmp *.BMP)"));
    abrirfondos.setObjectName(QStringLiteral("abrirfondos"));
    abrirfondos.setFileMode(QFileDialog::ExistingFile);
    abrirfondos.setAcceptMode(QFileDialog::AcceptOpen);
    if (abrirfondos.exec() != QDialog::Accepted) return;
    // value(0) gives an empty string when nothing was selected, and then nothing changes.
    const QString elegido = abrirfondos.selectedFiles().value(0).trimmed();
    if (elegido.isEmpty()) return;
    GuardarFondo(elegido);
}

// Shows or hides m_barra, the navigation pane.
void TMainForm::BarraHerramientasClick() { m_barra->setHidden(!m_barra->isHidden()); }

void TMainForm::OrganizarVentanasClick() { OrganizarVentanasHijas(); }

void TMainForm::MinimizarVentanasClick()
{
    // Hidden sub-windows stay hidden rather than appearing minimised.
    for (QMdiSubWindow* sw : ui->areaMdi->subWindowList())
        if (!sw->isHidden()) sw->showMinimized();
}

void TMainForm::CerrarVentanasClick() { CerrarVentanasHijas(); }

void TMainForm::ManualAyudaClick()
{
    const QString manual = FicheroManual();
    if (manual.isEmpty()) {
        // Nothing to open: the user is told where the manual belongs, not to install a reader.
        MostrarMensaje(QStringLiteral("El manual de ayuda no está instalado.\r\nSe ha buscado en: %1")
                           .arg(unirRuta(RutaAplicacionBase, QStringLiteral("manual/manual_pleitora.pdf"))),
                       mtInformacion, mbOk, 0);
        return;
    }
    if (!plataforma::AbrirConEscritorio(manual))
        MostrarMensaje(QStringLiteral("No se ha podido iniciar el manual de ayuda, necesita tener \r\ninstalado el "
                                      "programa Adobe Reader."),
                       mtInformacion, mbOk, 0);
}

void TMainForm::CalculadoraClick() { MostrarCalculadora(this); }

void TMainForm::SeleccionarImpresoraClick()
{
    // The dialog edits the program-wide printer object, so the choice lasts for later printing.
    // The page-range option is not offered.
    QPrintDialog dlg(&ImpresoraPrograma(), this);
    dlg.setObjectName(QStringLiteral("dlgImpresora"));
    dlg.setWindowTitle(QStringLiteral("Seleccionar Impresora"));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.exec();
}

void TMainForm::CompactarCarpetasClick()
{
    TfrmProceso espera(this);
    espera.setTexto(QStringLiteral("Compactando, espere ..."));
    // The walk lets the program paint: nothing else may start meanwhile.
    espera.setWindowModality(Qt::ApplicationModal);
    espera.mostrar();
    // Each folder is joined to RutaCompartida with unirRuta, so the separators match the shared
    // folder's form.
    for (const char* carpeta : {"ARCHIVOS/ACTUACIONES", "ARCHIVOS", "ARCHIVOS/CLIENTES", "ARCHIVOS/PODERES"})
        BorrarCarpetasVacias(unirRuta(RutaCompartida, QLatin1String(carpeta)));
}

void TMainForm::DeshacerCierreClick()
{
    if (MostrarMensaje(QStringLiteral("¿Está seguro de eliminar el cierre de ejercicio?"), mtConfirmacion, mbSi | mbNo,
                       0) != mrSi)
        return;
    // Any failure of the undo is held so the status panel and title are refreshed first. It is
    // then rethrown to ejecutar, which shows std::exception failures as a message.
    std::exception_ptr error;
    try {
        deshacerCierreEjercicio();
    } catch (...) {
        error = std::current_exception();
    }
    panelejercicio();
    if (error) std::rethrow_exception(error);
}

void TMainForm::deshacerCierreEjercicio()
{
    // With no activated, closed year the query gives 0 (toInt of an empty value), and the user is
    // told the year is not closed.
    const int ejercicio =
        dm->escalar(QStringLiteral("select EJERCICIO from EJERCICIOS where activado ='S' and cerrado ='S' ")).toInt();
    if (ejercicio <= 0) {
        MostrarMensaje(QStringLiteral("El ejercicio no está cerrado"), mtAtencion, mbOk, 0);
        return;
    }
    // The journal and the ledger show the lines about to go: they close first, each with its own
    // close handling; one kept open, nothing is undone.
    if (!CerrarVentanasDiario()) return;
    // The year read here is undone only while it is still the active year and closed; the
    // openings that later years made from its closing go with it once the user has agreed.
    QList<int> confirmadas;
    // The first pass runs with no openings agreed. On ConApertura the user is asked, and the next
    // pass repeats the checks with those years agreed. Every other state shows its message and
    // ends the loop. For example, a closing whose year's opening was made in the following year
    // asks once, then runs again with that year in confirmadas.
    for (;;) {
        const ResultadoDeshacer r = DeshacerCierreEjercicio(ejercicio, confirmadas);
        QStringList anos;
        for (int a : r.aperturas) anos << QString::number(a);
        switch (r.estado) {
        case ResultadoDeshacer::Hecho:
            MostrarMensaje(r.aperturas.isEmpty()
                               ? QStringLiteral("El cierre del ejercicio se ha eliminado")
                               : QStringLiteral("El cierre del ejercicio se ha eliminado, y con él el asiento de apertura del "
                                                "ejercicio %1: genérelo de nuevo cuando el ejercicio %2 esté cerrado")
                                     .arg(anos.join(QStringLiteral(", ")), QString::number(ejercicio)),
                           mtInformacion, mbOk, 0);
            return;
        case ResultadoDeshacer::NoCerrado:
            MostrarMensaje(QStringLiteral("El ejercicio no está cerrado"), mtAtencion, mbOk, 0);
            return;
        case ResultadoDeshacer::NoActivo:
            MostrarMensaje(QStringLiteral("No se ha eliminado el cierre porque el ejercicio %1 ya no es el ejercicio activo")
                               .arg(ejercicio),
                           mtAtencion, mbOk, 0);
            return;
        case ResultadoDeshacer::AperturaCerrada:
            MostrarMensaje(QStringLiteral("No se puede eliminar el cierre del ejercicio %1 porque el ejercicio %2, cuyo asiento "
                                          "de apertura se generó con él, está cerrado: elimine antes el cierre del ejercicio %2")
                               .arg(QString::number(ejercicio), anos.join(QStringLiteral(", "))),
                           mtAtencion, mbOk, 0);
            return;
        case ResultadoDeshacer::ConApertura:
            if (MostrarMensaje(QStringLiteral("El asiento de apertura del ejercicio %1 se generó con este cierre y dejaría de "
                                              "corresponderse con él.\r\nSi continúa, se eliminará también ese asiento de "
                                              "apertura. ¿Desea continuar?")
                                   .arg(anos.join(QStringLiteral(", "))),
                               mtConfirmacion, mbSi | mbNo, 0)
                != mrSi)
                return;
            // Only the years listed by this pass are agreed; a pass that finds others asks again.
            confirmadas = r.aperturas;
            break;
        }
    }
}

// ---------------------------------------------------------------- closing

void TMainForm::closeEvent(QCloseEvent* e)
{
    // Each child window applies its own close handling first; one that refuses stops the exit.
    if (!CerrarVentanasHijas()) {
        e->ignore();
        return;
    }
    // The waiting window shows only while a database connection is still open to be closed.
    if (dm && (dm->datos.conectada() || dm->dbInformes.conectada())) {
        TfrmProceso espera;
        espera.mostrar();
        CerrarBasesDeDatos(*dm);
    }
    // Reached only when every child window agreed to close.
    e->accept();
}
