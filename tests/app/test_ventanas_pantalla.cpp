// Every window the main window's commands open in its client area, on an office screen of
// 1366x768: inside the client area, still inside after "Organizar Ventanas", filling it when
// maximized; and its Tab key walks every field in the order the window shows them.
#include "ventana_principal.h"
#include "support/respuestas.h"

#include "app/comandos.h"
#include "casefiles/expedientes.h"
#include "directories/frmclientes.h"
#include "directories/clientes.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QApplication>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QDir>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using prueba::Programa;

namespace {

// Commands that open no window of the area, or end the session, or act on the windows.
const QStringList SinVentana = {
    "Salir", "Cambiar usuario de acceso", "Cambiar de usuario", "Calculadora", "Seleccionar Impresora",
    "Compactar carpetas vacias", "Cambiar el fondo del programa", "Fondo Pantalla", "Manual de Ayuda", "Ayuda",
    "Acerca de...", "Deshacer cierre de ejercicio", "Realizar cierre de ejercicio", "Generar asiento de apertura",
    "Organizar Ventanas", "Minimizar todas las ventanas", "Cerrar todas las ventanas",
    "Activar/Desactivar barra de herramientas", "Exportar a ASCII", "Exportar a Excel", "Exportar a HTML",
    "Exportar a XML", "Alta de usuarios", "Gestión de ejercicios"};

// A field's rectangle in its window.
QRect en(const QWidget* ventana, const QWidget* w) { return QRect(w->mapTo(ventana, QPoint(0, 0)), w->size()); }

// What Tab reaches next from a field, as the application moves the focus: the next widget of
// the focus chain that takes Tab, is shown, enabled and inside the window.
QWidget* siguienteConTab(QWidget* ventana, QWidget* desde)
{
    for (QWidget* w = desde->nextInFocusChain(); w && w != desde; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()) continue;
        if (!ventana->isAncestorOf(w) || !w->isVisibleTo(ventana) || !w->isEnabled()) continue;
        return w;
    }
    return nullptr;
}

// Every field a person can reach in the window as it shows now (the parts of a compound field
// are the field).
QList<QWidget*> camposVisibles(QWidget* ventana)
{
    QList<QWidget*> r;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy()) continue;
        if (!w->isVisibleTo(ventana) || !w->isEnabled()) continue;
        bool parte = false;
        for (QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
            if ((p->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !qobject_cast<QAbstractScrollArea*>(p)) parte = true;
            else if (qobject_cast<QAbstractScrollArea*>(p) && !qobject_cast<QScrollArea*>(p)) parte = true;
        if (!parte) r << w;
    }
    return r;
}

QString nombre(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Walks the Tab chain once round and checks that it reaches every field and goes back up and to
// the left, or leftwards on one line, only once: where it comes round to the first field again.
void comprobarTabulacion(QWidget* ventana, const QString& titulo)
{
    const QList<QWidget*> campos = camposVisibles(ventana);
    if (campos.size() < 2) return;
    QWidget* primero = campos.first();
    QList<QWidget*> recorrido{primero};
    for (QWidget* w = siguienteConTab(ventana, primero); w && w != primero && recorrido.size() <= campos.size();
         w = siguienteConTab(ventana, w))
        recorrido << w;
    for (QWidget* c : campos)
        EXPECT_TRUE(recorrido.contains(c)) << titulo.toStdString() << ": Tab no llega a " << nombre(c).toStdString();
    QStringList atras;
    for (int i = 0; i < recorrido.size(); ++i) {
        QWidget* de = recorrido.at(i);
        QWidget* a = recorrido.at((i + 1) % recorrido.size());
        const QRect rd = en(ventana, de), ra = en(ventana, a);
        const bool arribaIzquierda = ra.bottom() < rd.top() && ra.left() < rd.left();
        const int solape = std::min(rd.bottom(), ra.bottom()) - std::max(rd.top(), ra.top());
        const bool izquierdaEnLinea = solape > std::min(rd.height(), ra.height()) / 2 && ra.right() <= rd.left();
        if (arribaIzquierda || izquierdaEnLinea) atras << nombre(de) + " -> " + nombre(a);
    }
    EXPECT_LE(atras.size(), 1) << titulo.toStdString() << ": Tab vuelve atrás en " << atras.join("; ").toStdString();
}

// Every footer of a grid the window shows: inside the grid, clear of its header, rows and
// scroll bars.
void comprobarPies(QWidget* ventana, const QString& titulo)
{
    for (RejillaDatos* g : ventana->findChildren<RejillaDatos*>()) {
        if (!g->isVisibleTo(ventana) || !g->tienePie()) continue;
        auto* pie = g->findChild<QWidget*>("pieRejilla");
        ASSERT_TRUE(pie);
        const QRect zona(pie->mapTo(g, QPoint(0, 0)), pie->size());
        const auto en = [&](const QWidget* w) { return QRect(w->mapTo(g, QPoint(0, 0)), w->size()); };
        EXPECT_TRUE(pie->isVisibleTo(g) && g->rect().contains(zona)) << titulo.toStdString() << " " << g->objectName().toStdString();
        EXPECT_FALSE(zona.intersects(en(g->horizontalHeader())) || zona.intersects(en(g->viewport()))
                     || (g->horizontalScrollBar()->isVisibleTo(g) && zona.intersects(en(g->horizontalScrollBar()))))
            << titulo.toStdString() << " " << g->objectName().toStdString();
    }
}

// The room a one-line box has for its text.
int anchoTexto(QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return r.width() - 4; // QLineEdit's own margin of two pixels each side
}

// Every amount box the window shows has room for its whole amount, and for any amount up to
// 9.999.999,99 with its sign.
void comprobarImportes(QWidget* ventana, const QString& titulo)
{
    const QString mayor = QLatin1Char('-') + formatearImporte(Currency::deTexto("9999999.99"));
    for (EditorImporte* e : ventana->findChildren<EditorImporte*>()) {
        if (!e->isVisibleTo(ventana)) continue;
        const int texto = std::max(e->fontMetrics().horizontalAdvance(e->text()), e->fontMetrics().horizontalAdvance(mayor));
        EXPECT_GE(anchoTexto(e), texto) << titulo.toStdString() << ": " << nombre(e).toStdString() << " \"" << e->text().toStdString() << "\"";
    }
}

// Every tab the window shows with its whole caption (none cut to "Documentación adju...", none
// hidden behind the scroll arrows of its bar).
void comprobarPestanas(QWidget* ventana, const QString& titulo)
{
    for (QTabWidget* t : ventana->findChildren<QTabWidget*>()) {
        if (!t->isVisibleTo(ventana)) continue;
        QTabBar* barra = t->tabBar();
        bool flechas = false;
        for (QToolButton* b : barra->findChildren<QToolButton*>()) flechas = flechas || b->isVisibleTo(barra);
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i)) continue;
            EXPECT_GE(barra->tabRect(i).width(), barra->fontMetrics().horizontalAdvance(t->tabText(i)))
                << titulo.toStdString() << ": " << t->tabText(i).toStdString();
            EXPECT_TRUE(!flechas && barra->rect().contains(barra->tabRect(i))) << flechas << " " << barra->width() << " " << barra->tabRect(i).x() << "+" << barra->tabRect(i).width() << " "
                << titulo.toStdString() << ": " << t->tabText(i).toStdString() << " fuera de la barra";
        }
    }
}

// The Alt+letter of a caption ("&Grabar": G); 0 when it has none.
QChar letraMnemonica(const QString& texto)
{
    const QKeySequence k = QKeySequence::mnemonic(texto);
    if (k.isEmpty()) return QChar();
    return QChar(k[0].key()).toUpper();
}

// The Alt+letter keys alive in a window as it shows now, each with what it fires: its buttons,
// the buddies of its labels, its tabs and its shortcuts (a record window's "&Grabar" and
// "&Cancelar"), and the main window's own menus. No key may fire two of them: Qt would fire
// neither.
void comprobarMnemonicos(QWidget* ventana, const QString& titulo, const QMultiHash<QChar, QString>& delMarco)
{
    QMultiHash<QChar, QString> usos = delMarco;
    auto anotar = [&](const QString& texto, const QString& quien) {
        const QChar c = letraMnemonica(texto);
        if (!c.isNull()) usos.insert(c, quien + " \"" + texto + "\"");
    };
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(ventana)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) anotar(b->text(), nombre(b));
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) anotar(l->text(), nombre(l));
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i)) anotar(t->tabText(i), nombre(t));
    }
    for (QShortcut* s : ventana->findChildren<QShortcut*>()) {
        const QKeySequence k = s->key();
        if (k.count() == 1 && k[0].keyboardModifiers() == Qt::AltModifier)
            usos.insert(QChar(k[0].key()).toUpper(), QStringLiteral("QShortcut ") + k.toString());
    }
    for (const QChar c : usos.uniqueKeys()) {
        // A record window's own shortcut for the caption of its toolbar button is that button.
        const QStringList quienes = usos.values(c);
        EXPECT_EQ(quienes.size(), 1) << titulo.toStdString() << ": Alt+" << QString(c).toStdString() << " en "
                                     << quienes.join(", ").toStdString();
    }
}

} // namespace

// The main window as on a 1366x768 screen.
QMdiArea* enPantallaDeOficina(Programa& p)
{
    p.ventana->showNormal();
    p.ventana->setGeometry(0, 0, 1366, 768);
    if (!QTest::qWaitFor([&] { return p.ventana->size() == QSize(1366, 768); }, 5000)) ADD_FAILURE() << "la ventana no toma 1366x768";
    QCoreApplication::processEvents();
    return areaMdi();
}

TEST(VentanasEnPantalla, CadaVentanaCabeEnUnaPantallaDeOficinaYTabSigueElOrdenVisual)
{
    Programa p;
    {
        prueba::Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    QMdiArea* area = enPantallaDeOficina(p);
    ASSERT_TRUE(area);
    ASSERT_EQ(p.ventana->size(), QSize(1366, 768));

    // Questions are answered so that nothing is written: No, or Si to leave a window.
    mensajes::setRespondedor([](const mensajes::Mostrado& m) {
        if (!(m.botones & mbSi)) return int(mrOk);
        return m.texto.contains(QLatin1String("cancelar")) ? int(mrSi) : int(mrNo);
    });
    // A modal dialog a command opens first (a choice, a filter) is dismissed.
    QTimer cerrarModales;
    QObject::connect(&cerrarModales, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            d->reject();
            if (d->isVisible()) d->done(QDialog::Rejected);
        }
    });
    cerrarModales.start(20);

    // The main window's menus answer to their Alt+letter wherever the focus is.
    QMultiHash<QChar, QString> menus;
    for (QAction* a : p.ventana->menuBar()->actions())
        if (!letraMnemonica(a->text()).isNull()) menus.insert(letraMnemonica(a->text()), QStringLiteral("menú \"") + a->text() + "\"");

    int vistas = 0;
    QStringList titulos;
    for (const comandos::Comando& c : comandos::TablaComandos()) {
        if (!c.esOrden() || !c.disponible() || SinVentana.contains(c.texto())) continue;
        QAction* accion = p.orden(c.objeto);
        if (!accion || !accion->isEnabled()) continue;
        accion->trigger();
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sw : area->subWindowList()) {
            if (sw->isHidden()) continue;
            QWidget* ventana = VentanaDeMarco(sw);
            ASSERT_TRUE(ventana);
            const QString titulo = c.texto() + " (" + ventana->objectName() + ")";
            if (titulos.contains(titulo)) continue;
            titulos << titulo;
            ++vistas;
            const QRect dentro = area->viewport()->rect();
            if (sw->isMaximized()) {
                EXPECT_EQ(sw->geometry(), dentro) << titulo.toStdString();
            } else {
                EXPECT_TRUE(dentro.contains(sw->geometry()))
                    << titulo.toStdString() << ": " << sw->geometry().width() << "x" << sw->geometry().height() << " en "
                    << dentro.width() << "x" << dentro.height();
            }
            comprobarTabulacion(ventana, titulo);
            comprobarPies(ventana, titulo);
            comprobarMnemonicos(ventana, titulo, menus);
            comprobarPestanas(ventana, titulo);
            comprobarImportes(ventana, titulo);
        }
        // Arranged, every window stays inside the area.
        OrganizarVentanasHijas();
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sw : area->subWindowList())
            if (!sw->isHidden()) {
                EXPECT_TRUE(area->viewport()->rect().contains(sw->geometry())) << c.texto().toStdString() << " tras organizar";
            }
        CerrarVentanasHijas();
        QTRY_VERIFY_WITH_TIMEOUT(VentanasHijas().isEmpty(), 5000);
    }
    cerrarModales.stop();
    mensajes::setRespondedor(nullptr);
    EXPECT_GE(vistas, 20) << titulos.join(", ").toStdString();
}

// The case file, taller than the area of a 1366x768 screen: inside it, scrolling; maximized, it
// fills the area; a window opened then is maximized as well.
TEST(VentanasEnPantalla, ElExpedienteCabeYMaximizadoLlenaElArea)
{
    Programa p;
    // Its invoices: amounts of up to seven digits, a debt of 1.216,04.
    p.preparar({"INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, FECHAALTA, REFPROPIA) "
                "VALUES (1, 7, 2026, 'N', '2026-01-15', 'EXP-2026/000451')",
                "INSERT INTO VOLUNTA (CODRECAUDACION, CODEXPEDIENTE, EUROSUPLIDOS, EUROGASTOS, EUROHONORARIOS, EUROPROVISIONES, "
                "EUROIVA, EUROIRPF, EUROTOTAL, AEUROIMPORTE) VALUES (1, 1, 1524.56, 9999999.99, 8888888.88, 7777777.77, "
                "6666666.66, 5555555.55, 9999999.99, 9998783.95)"});
    {
        prueba::Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    QMdiArea* area = enPantallaDeOficina(p);
    ASSERT_TRUE(area);
    prueba::Respuestas r;
    AbrirExpediente(1);
    QMdiSubWindow* sw = area->activeSubWindow();
    ASSERT_TRUE(sw);
    QWidget* expediente = VentanaDeMarco(sw);
    ASSERT_TRUE(expediente);
    EXPECT_EQ(expediente->objectName(), "frmExpedientesAbiertos");
    const QRect dentro = area->viewport()->rect();
    EXPECT_TRUE(dentro.contains(sw->geometry())) << sw->geometry().height() << " de " << dentro.height();
    // What does not fit scrolls: every part of the window can be reached.
    if (expediente->minimumSizeHint().height() > sw->height()) {
        auto* d = qobject_cast<QScrollArea*>(sw->widget());
        ASSERT_TRUE(d);
        EXPECT_GT(d->verticalScrollBar()->maximum(), 0);
    }
    comprobarTabulacion(expediente, "expediente");
    comprobarPies(expediente, "expediente");
    comprobarImportes(expediente, "expediente");
    // "Resumen facturado" read back whole, box by box, as the screen shows it.
    const QList<std::pair<const char*, const char*>> facturado{
        {"edFacSuplidos", "1.524,56"},   {"edFacGastos", "9.999.999,99"}, {"edFacHonorarios", "8.888.888,88"},
        {"edFacProvisiones", "7.777.777,77"}, {"edFacIva", "6.666.666,66"},   {"edFacIrpf", "5.555.555,55"},
        {"edFacTotal", "9.999.999,99"},  {"edFacPagado", "9.998.783,95"}, {"edFacDeuda", "1.216,04"}};
    auto leerFacturado = [&](const char* momento) {
        for (const auto& [caja, importe] : facturado) {
            auto* e = expediente->findChild<EditorImporte*>(caja);
            ASSERT_TRUE(e) << caja;
            EXPECT_EQ(e->text(), importe) << caja;
            EXPECT_GE(anchoTexto(e), e->fontMetrics().horizontalAdvance(e->text())) << momento << " " << caja;
        }
    };
    leerFacturado("en su tamaño");
    expediente->grab().save(QDir::temp().filePath("pleitora-expediente-1366.png"));
    // Nothing cut: the whole reference in its box, every tab with its whole caption.
    auto* ref = expediente->findChild<QLineEdit*>("edRefPropia");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text(), "EXP-2026/000451");
    EXPECT_GE(ref->width() - 8, ref->fontMetrics().horizontalAdvance(ref->text()));
    for (QTabWidget* t : expediente->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->isVisibleTo(expediente) && t->isTabVisible(i)) {
                EXPECT_GE(t->tabBar()->tabRect(i).width(), t->tabBar()->fontMetrics().horizontalAdvance(t->tabText(i)))
                    << t->tabText(i).toStdString();
            }

    sw->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(sw->geometry(), dentro);
    leerFacturado("maximizado");
    comprobarImportes(expediente, "expediente maximizado");
    // Its whole width in the area: no horizontal scrolling, every field of its head whole.
    if (auto* d = qobject_cast<QScrollArea*>(sw->widget())) {
        EXPECT_EQ(d->horizontalScrollBar()->maximum(), 0) << expediente->minimumSizeHint().width() << " en " << d->viewport()->width();
        for (QWidget* w : expediente->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(expediente) || qobject_cast<QScrollArea*>(w->parentWidget())) continue;
            const QRect r(w->mapTo(d->viewport(), QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), d->viewport()->width()) << nombre(w).toStdString();
        }
    }
    // The content stretches with the frame (up to the title bar).
    EXPECT_GE(expediente->width(), dentro.width() - 30);
    EXPECT_GE(expediente->height(), dentro.height() - 60);

    MostrarClientesPropios();
    QMdiSubWindow* otra = area->activeSubWindow();
    ASSERT_TRUE(otra && otra != sw);
    EXPECT_TRUE(otra->isMaximized());
    EXPECT_GE(VentanaDeMarco(otra)->height(), dentro.height() - 60);
    CerrarVentanasHijas();
}

// A new client typed from the keyboard: from the name, Tab goes on to the next field of the
// record, and round every field the window shows.
TEST(VentanasEnPantalla, NuevoClienteConElTabulador)
{
    Programa p;
    {
        prueba::Respuestas r;
        ASSERT_TRUE(p.arrancar());
    }
    ASSERT_TRUE(enPantallaDeOficina(p));
    prueba::Respuestas r;
    MostrarClientesPropios();
    auto* f = VentanaAbierta<TfrmClientesPropios>("frmClientesPropios");
    ASSERT_TRUE(f);
    f->boton("binsert")->trigger();
    QCoreApplication::processEvents();
    auto* campoNombre = f->findChild<QWidget*>("edNombre");
    ASSERT_TRUE(campoNombre && campoNombre->isEnabled());
    QWidget* siguiente = siguienteConTab(f, campoNombre);
    ASSERT_TRUE(siguiente);
    EXPECT_NE(siguiente->objectName(), "btnCalcularIban");
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(siguiente)) << nombre(siguiente).toStdString();
    comprobarTabulacion(f, "cliente nuevo");
    comprobarPestanas(f, "cliente");
    if (QMdiSubWindow* sw = areaMdi()->activeSubWindow()) {
        sw->showNormal();
        QCoreApplication::processEvents();
        comprobarPestanas(f, "cliente sin maximizar");
    }
    r << mrSi; // the row being typed is given up
    CerrarVentanasHijas();
}
