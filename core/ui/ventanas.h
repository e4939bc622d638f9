// The child windows of the main window: the area that holds them, finding an open one by its
// name, showing a new one, and the wait window shown before a blocking job.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

// The main window's client area (set by the main window; null before it exists).
void setAreaMdi(QMdiArea* area);
QMdiArea* areaMdi();

// True when a child window with exactly that object name (letter case counts) is open.
bool FormularioAbierto(const QString& nombre);
// The open child window with that object name (null when none).
QWidget* VentanaAbierta(const QString& nombre);
template <class T> T* VentanaAbierta(const QString& nombre) { return qobject_cast<T*>(VentanaAbierta(nombre)); }
// Every open child window, in the area's creation order.
QList<QWidget*> VentanasHijas();

// Shows a window as a child of the main window: a new one goes to the top-left corner of the
// client area at its own size, as far as the area holds it, and frees itself when closed; one
// already shown is brought to the front (restored when minimized). A window whose content
// cannot shrink to the area scrolls inside its frame. Opened while the windows are maximized,
// it is maximized too. Returns its frame in the area.
QMdiSubWindow* MostrarHija(QWidget* ventana);
// The window a frame of the area shows (through the scrolling it may be shown in).
QWidget* VentanaDeMarco(const QMdiSubWindow* marco);
// "Organizar Ventanas": the open child windows one over another from the top-left corner, each
// one inside the client area.
void OrganizarVentanasHijas();

// Asks every child window to close (each applies its own close handling). True when none is
// left open; a child that refuses stays open and the others still close.
bool CerrarVentanasHijas();

// The wait window: a small box with a line of text ("Espere un momento"), shown and painted
// before a job that blocks the program; it goes away when the object is destroyed.
class TfrmProceso : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProceso(QWidget* parent = nullptr);
    ~TfrmProceso() override;

    void setTexto(const QString& texto);
    QString texto() const;
    // Shows the window and lets it paint before the caller blocks.
    void mostrar();

    QLabel* etiqueta() const { return m_etiqueta; }

private:
    QLabel* m_etiqueta;
};
