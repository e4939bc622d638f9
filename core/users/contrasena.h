// The user administration window "Gestión de usuarios y contraseñas": the list of users, the
// name, password and modification password of the selected one, and his eleven permission
// flags. Opened modally by GestionUsuarios (usuarios.h).
//
// The window never shows a stored password. Saving a user who already has a password with both
// password boxes empty keeps the password he has; typing a password (and its confirmation) sets
// a new one.
#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QVariantMap>

#include <memory>

namespace Ui { class TfrmContrasena; }
class QCheckBox;
class QAction;

class TfrmContrasena : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContrasena(QWidget* parent = nullptr);
    ~TfrmContrasena() override;

    // Code of the selected user (-1 when the list is empty).
    int codigoActual() const;
    // True while a save failed at the database and the row waits to be saved again: the list is
    // then disabled and greyed.
    bool edicionPendiente() const { return m_pendiente; }
    QAction* acNuevo() const { return m_acNuevo; }
    QAction* acBorrar() const { return m_acBorrar; }
    QAction* acCerrar() const { return m_acCerrar; }

public slots:
    void bGrabarClick();
    void bNuevoClick();
    void bBorrarClick();

protected:
    void done(int r) override;

private:
    void abrirLista(int codigo);
    void cargarFila(int fila);
    void aplicarReglaAdministrador();
    void setPendiente(bool pendiente);
    void borrarNuevosSinNombre();
    QList<QCheckBox*> casillasNoAdministrador() const;

    std::unique_ptr<Ui::TfrmContrasena> ui;
    QAction* m_acNuevo = nullptr;
    QAction* m_acBorrar = nullptr;
    QAction* m_acCerrar = nullptr;
    QList<QVariantMap> m_filas;
    QSet<int> m_nuevos;   // users created here and not yet named
    bool m_pendiente = false;
};
