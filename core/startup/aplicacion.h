// The program's application object: the last guard of every event. A failure that escapes an
// event handler (a button, a timer, a key) is told to the user through MostrarMensaje and
// written to the standard error; the program goes on, and the window keeps what was typed in it.
#pragma once

#include <QApplication>
#include <QString>

class AplicacionPrograma : public QApplication {
    Q_OBJECT
public:
    AplicacionPrograma(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;

    // What the user is told of a failure nothing else caught.
    static QString textoError(const QString& detalle);
};

// Qt's own texts in Spanish (file dialogs, context menus of the text boxes, the headers of the
// folder views...): loads Qt's Spanish catalogue from Qt's translations folder into the running
// application, once. False when the catalogue is not installed (the texts stay in English).
bool CargarTraduccionesQt();
