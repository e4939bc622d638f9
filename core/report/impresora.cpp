// The program-wide printer; see impresora.h.
#include "impresora.h"

#include <QCoreApplication>
#include <QPrinter>

static QPrinter* s_impresora = nullptr;

QPrinter& ImpresoraPrograma()
{
    if (!s_impresora) {
        s_impresora = new QPrinter(QPrinter::HighResolution);
        // Freed with the application object, while the printing back-end is still there.
        qAddPostRoutine([] {
            delete s_impresora;
            s_impresora = nullptr;
        });
    }
    return *s_impresora;
}
