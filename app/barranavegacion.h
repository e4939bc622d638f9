// The navigation pane on the left of the main window: groups of large buttons under a header
// each, a header opening or closing its group. Each item is a command of the main window (an
// action), enabled and disabled with it.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

class QAction;
class QToolButton;
class QVBoxLayout;

class TBarraNavegacion : public QScrollArea {
    Q_OBJECT
public:
    explicit TBarraNavegacion(QWidget* parent = nullptr);

    // Adds a group, closed, below the others.
    void agregarGrupo(const QString& titulo);
    // Adds an item at the end of a group (added first when missing); the item shows the
    // action's caption and picture and runs it when clicked.
    QToolButton* agregarElemento(const QString& grupo, QAction* accion);

    QStringList grupos() const;
    QList<QAction*> elementos(const QString& grupo) const;
    QToolButton* cabecera(const QString& grupo) const;

    // A hidden group takes no room; it keeps its items and its open state.
    void setGrupoVisible(const QString& grupo, bool visible);
    bool grupoVisible(const QString& grupo) const;
    void setGrupoAbierto(const QString& grupo, bool abierto);
    bool grupoAbierto(const QString& grupo) const;

private:
    struct Grupo {
        QString titulo;
        QToolButton* cabecera = nullptr;
        QWidget* cuerpo = nullptr;
        QVBoxLayout* lista = nullptr;
        QList<QAction*> acciones;
    };
    Grupo* grupo(const QString& titulo);
    const Grupo* grupo(const QString& titulo) const;

    QWidget* m_contenido;
    QVBoxLayout* m_columna;
    QList<Grupo> m_grupos;
};
