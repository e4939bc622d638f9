// The program's frame: the maximized main window whose client area holds the work windows as
// children, behind them the background picture `fondo`; around it the main menu, the large-button
// toolbar `botones`, the bottom bar with the language combo, the navigation pane `barra` on the
// left and the status bar `Estado`. Its first show starts the program (connection, log-in,
// permissions, background, fiscal year) and closing it ends the program.
//
// The commands and where they appear come from the table in comandos.cpp; a command whose
// window is not built yet is shown disabled. AplicarPermisos withholds menus, commands and the
// navigation group "Contabilidad" from users whose flags say so.
#pragma once

#include "core/startup/arranque.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <memory>

namespace Ui { class TMainForm; }
namespace comandos { struct Comando; }
class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class TBarraNavegacion;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* area() const;
    QStatusBar* Estado() const;
    QToolBar* botones() const;
    QToolBar* barraInferior() const;
    TBarraNavegacion* barra() const { return m_barra; }
    QComboBox* Idioma() const { return m_idioma; }
    // Status panels: 0 the program, 3 the user, 4 the fiscal year.
    QLabel* panel(int i) const;
    QTimer* Reloj() const { return m_reloj; }

    // Every action of a command: its menu entries, its toolbar and bottom-bar buttons and its
    // navigation item (empty for an unknown name).
    QList<QAction*> acciones(const QString& objeto) const;
    // True when the logged-in user's flags withhold the command (wherever it appears).
    bool retenida(const QString& objeto) const { return m_retenidos.contains(objeto); }
    // A menu or sub-menu by its object name (null when none).
    QMenu* menu(const QString& objeto) const;

    // The picture behind the child windows as loaded (the design picture unless another was
    // chosen) and the design picture itself.
    const QImage& fondo() const { return m_fondo; }
    static QImage fondoDiseno();

    // Shows the active fiscal year in panel 4 and in the caption (EjercicioActivo is set).
    void panelejercicio();
    // Applies the logged-in user's flags to the menus, the commands and the navigation pane.
    void AplicarPermisos();

    // How the start-up went (valid once arranqueTerminado has been emitted).
    ResultadoArranque resultadoArranque() const { return m_resultado; }
    bool arranqueHecho() const { return m_arranqueHecho; }

signals:
    void arranqueTerminado();

public slots:
    void FormShow();
    void RelojTimer();

    // Commands done by the main window itself.
    void AltaUsuariosClick();
    void CambiarUsuarioClick();
    void SalirClick();
    void FondoPantallaClick();
    void BarraHerramientasClick();
    void OrganizarVentanasClick();
    void MinimizarVentanasClick();
    void CerrarVentanasClick();
    void ManualAyudaClick();
    void CalculadoraClick();
    void SeleccionarImpresoraClick();
    void CompactarCarpetasClick();
    void DeshacerCierreClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The parts the start-up sequence works on.
    virtual VentanaArranque partesArranque();

private:
    void crearBarraEstado();
    void crearComandos();
    void crearIdioma();
    QMenu* menuDe(const QStringList& ruta);
    QAction* nuevaAccion(const comandos::Comando& c, const QString& texto, const QString& objeto);
    void ejecutar(const comandos::Comando& c);
    // Enables each command that has a function and that the user's flags do not withhold.
    void actualizarComandos();

    void CargarFondo();
    // Stores the chosen picture in fondo.dat and shows it; false (the user told) when it
    // cannot be read.
    bool GuardarFondo(const QString& fichero);
    void pintarFondo();

    // Refused log-in: the window goes away and the program ends.
    void cerrarPorAccesoRechazado();
    void deshacerCierreEjercicio();

    std::unique_ptr<Ui::TMainForm> ui;
    TBarraNavegacion* m_barra = nullptr;
    QComboBox* m_idioma = nullptr;
    QLabel* m_paneles[5] = {};
    QTimer* m_reloj = nullptr;
    QHash<QString, QMenu*> m_menus;               // by path
    QHash<QString, QList<QAction*>> m_acciones;   // by command
    QSet<QString> m_retenidos;                    // commands the user's flags withhold
    QImage m_fondo;
    bool m_mostrada = false;
    bool m_arranqueHecho = false;
    ResultadoArranque m_resultado = ResultadoArranque::Fallo;
};

// The one main window (null before it exists and after it is gone).
extern TMainForm* MainForm;

// The help manual: RutaAplicacionBase/manual/manual_pleitora.pdf, else the one beside the
// program's sources; "" when there is none.
QString FicheroManual();
// The file that names the chosen background picture: RutaAplicacion/fondo.dat.
QString FicheroFondo();
// The folder the background dialog opens in: the first "fondos" folder that exists in
// RutaAplicacion or beside the program's sources, else RutaAplicacion.
QString CarpetaFondos();
