// The program's frame: the main window that holds the work windows as children, with the main
// menu, the large-button toolbar `botones` and the status bar `Estado`. Its first show starts
// the program (connection, log-in, permissions, fiscal year) and closing it ends the program.
//
// Growing it: menus and their actions live in mainform.ui; each menu's commands are connected in
// a conectarXxx() method called from the constructor. AplicarPermisos withholds the menus named
// in its table (mnuConfiguracion, mnuTablasAuxiliares, mnuContabilidad and the template-design
// actions) from users whose flags say so, whichever of them the window has.
#pragma once

#include "core/startup/arranque.h"

#include <QMainWindow>
#include <memory>

namespace Ui { class TMainForm; }
class QLabel;
class QMdiArea;
class QStatusBar;
class QTimer;
class QToolBar;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* area() const;
    QStatusBar* Estado() const;
    QToolBar* botones() const;
    // Status panels: 0 the program, 3 the user, 4 the fiscal year.
    QLabel* panel(int i) const;
    QTimer* Reloj() const { return m_reloj; }

    // Shows the active fiscal year in panel 4 and in the caption (EjercicioActivo is set).
    void panelejercicio();
    // Applies the logged-in user's flags to the menus.
    void AplicarPermisos();

    // How the start-up went (valid once arranqueTerminado has been emitted).
    ResultadoArranque resultadoArranque() const { return m_resultado; }
    bool arranqueHecho() const { return m_arranqueHecho; }

signals:
    void arranqueTerminado();

public slots:
    void FormShow();
    void RelojTimer();
    void AltaUsuariosClick();
    void CambiarUsuarioClick();
    void SalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // The parts the start-up sequence works on.
    virtual VentanaArranque partesArranque();

private:
    void crearBarraEstado();
    void conectarFicheros();
    // Refused log-in: the window goes away and the program ends.
    void cerrarPorAccesoRechazado();

    std::unique_ptr<Ui::TMainForm> ui;
    QLabel* m_paneles[5] = {};
    QTimer* m_reloj = nullptr;
    bool m_mostrada = false;
    bool m_arranqueHecho = false;
    ResultadoArranque m_resultado = ResultadoArranque::Fallo;
};

// The one main window (null before it exists and after it is gone).
extern TMainForm* MainForm;
