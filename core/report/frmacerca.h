// The about box "Acerca de Pleitora Software": a panel whose lines scroll upwards in a cycle,
// one step every 40 ms from the moment the window is shown, and "Cerrar".
#pragma once

#include "core/bases/formidioma.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class TfrmAcerca;
}

// A panel of text lines that scroll upwards, one pixel per step, and start again from the
// bottom once the last line has gone past the top.
class TextoDesplazable : public QWidget {
    Q_OBJECT
public:
    static constexpr int IntervaloMs = 40;

    explicit TextoDesplazable(QWidget* parent = nullptr);
    void setLineas(const QStringList& lineas);
    const QStringList& lineas() const { return m_lineas; }

    void iniciar();
    void detener();
    bool activo() const { return m_temporizador.isActive(); }
    // Pixels scrolled in the current cycle.
    int desplazamiento() const { return m_desplazamiento; }
    // Pixels of one whole cycle (the panel's height plus the height of the text).
    int ciclo() const;
    // One step of the scrolling (what the timer does).
    void paso();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QStringList m_lineas;
    QTimer m_temporizador;
    int m_desplazamiento = 0;
};

class TfrmAcerca : public TFormIdioma {
    Q_OBJECT
public:
    explicit TfrmAcerca(QWidget* parent = nullptr);
    ~TfrmAcerca() override;

    TextoDesplazable* panelTexto = nullptr;

public slots:
    void btnCerrarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    std::unique_ptr<Ui::TfrmAcerca> ui;
};

// Shows the about box modally and frees it.
void MostrarAcercaDe();
