// The program's application object; see aplicacion.h.
#include "aplicacion.h"

#include "core/data/firebird.h"
#include "core/dataset/consulta.h"
#include "core/ui/mensajes.h"
#include "core/ui/tabulacion.h"

#include <QLibraryInfo>
#include <QMetaObject>
#include <QTranslator>

#include <cstdio>
#include <exception>

AplicacionPrograma::AplicacionPrograma(int& argc, char** argv) : QApplication(argc, argv)
{
    // The Spanish catalogue is loaded as soon as the application object exists, so the texts of
    // dialogs opened later are already translated.
    CargarTraduccionesQt();
    InstalarOrdenTabulacion();
}

bool CargarTraduccionesQt()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // The translator is found again by its object name among the application's direct children, so
    // a second call returns true without loading the catalogue again.
    if (app->findChild<QTranslator*>(QStringLiteral("traduccionQt"), Qt::FindDirectChildrenOnly)) return true;
    auto* traductor = new QTranslator(app);
    traductor->setObjectName(QStringLiteral("traduccionQt"));
    if (!traductor->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that failed to load is deleted rather than left as a child, so a later call
        // finds no "traduccionQt" child and tries the load again.
        delete traductor;
        return false;
    }
    QCoreApplication::installTranslator(traductor);
    return true;
}

QString AplicacionPrograma::textoError(const QString& detalle)
{
    return QStringLiteral("Ha ocurrido un error inesperado: %1").arg(detalle);
}

namespace {

void avisar(QObject* receptor, const QString& detalle)
{
    // With no receiver, the class and object names written to standard error are empty.
    const QString clase = receptor ? QString::fromLatin1(receptor->metaObject()->className()) : QString();
    const QString nombre = receptor ? receptor->objectName() : QString();
    std::fprintf(stderr, "pleitora: error no controlado en %s %s: %s\n", qPrintable(clase), qPrintable(nombre),
                 qPrintable(detalle));
    std::fflush(stderr);
    // The message is a modal window of its own: a failure while showing it is not told again.
    static bool avisando = false;
    if (avisando) return;
    avisando = true;
    // A failure while showing the message is swallowed, so notify never lets an exception out of
    // the event loop.
    try {
        MostrarMensaje(AplicacionPrograma::textoError(detalle), mtError, mbOk);
    } catch (...) {
    }
    avisando = false;
}

} // namespace

// The catch clauses are tried in order: a database error or a query error reports its own message
// before the generic std::exception clause could take it.
bool AplicacionPrograma::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (const Abortar&) {
        // A step cancelled on purpose: already told, or nothing to tell.
    } catch (const fb::ErrorBD& e) {
        avisar(receptor, e.mensaje());
    } catch (const ErrorConsulta& e) {
        avisar(receptor, e.mensaje());
    } catch (const std::exception& e) {
        avisar(receptor, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        avisar(receptor, QStringLiteral("error desconocido"));
    }
    // Any caught failure makes the event count as not handled.
    return false;
}
