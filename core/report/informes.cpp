// Report templates and the roads that use them; see informes.h.
#include "informes.h"

#include "motor.h"
#include "plantilla.h"
#include "core/state/globales.h"

#include <QDir>
#include <QFileInfo>

QStringList CarpetasInformes()
{
    QStringList r;
    // The application's folder comes first, so its templates take precedence over those of the
    // build folder.
    if (!RutaAplicacion.isEmpty()) r << QDir(RutaAplicacion).filePath(QStringLiteral("informes"));
#ifdef PLEITORA_SOURCE_DIR
    // Only present when the program is built with PLEITORA_SOURCE_DIR defined.
    r << QDir(QStringLiteral(PLEITORA_SOURCE_DIR)).filePath(QStringLiteral("informes"));
#endif
    return r;
}

QString RutaPlantillaInforme(const QString& fichero)
{
    QString nombre = fichero.trimmed();
    // Backslashes become slashes, so a name like "\informes\propios.fr3" splits into folder and
    // file on any platform.
    nombre.replace('\\', '/');
    if (nombre.isEmpty()) return QString();
    const QFileInfo dado(nombre);
    // An existing absolute file is used as it is, whatever its extension.
    if (dado.isAbsolute() && dado.isFile()) return dado.absoluteFilePath();

    // "propios.fr3" -> "propios.xml": one template of ours per report name the windows use.
    QString base = dado.fileName();
    const qsizetype punto = base.lastIndexOf('.');
    // "propios.fr3" becomes "propios"; a name whose only dot is its first character keeps that
    // dot.
    if (punto > 0) base.truncate(punto);
    const QString buscado = base + QStringLiteral(".xml");

    for (const QString& carpeta : CarpetasInformes()) {
        const QDir dir(carpeta);
        // The exact name is tried first; the folder is listed for a case-insensitive match only
        // when that fails.
        if (QFileInfo(dir.filePath(buscado)).isFile()) return dir.filePath(buscado);
        // Templates copied from an office where names were written freely ("Propios.XML").
        for (const QString& f : dir.entryList(QDir::Files))
            if (f.compare(buscado, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    }
    return QString();
}

informe::DocumentoInforme PrepararInforme(const QString& fichero, const informe::FuentesInforme& fuentes)
{
    const QString ruta = RutaPlantillaInforme(fichero);
    // The message names both the report and every folder that was searched.
    if (ruta.isEmpty())
        throw informe::ErrorInforme(QStringLiteral("No se ha encontrado la plantilla del informe %1 (carpetas: %2)")
                                        .arg(fichero, CarpetasInformes().join(QStringLiteral(", "))));
    const auto plantilla = informe::leerPlantilla(ruta);
    informe::DocumentoInforme doc = informe::generarInforme(*plantilla, fuentes);
    // Falls back to the template file's base name, so "propios.xml" gives the title "propios".
    if (doc.titulo.isEmpty()) doc.titulo = QFileInfo(ruta).completeBaseName();
    return doc;
}

bool ExportarInformePdf(const QString& fichero, const informe::FuentesInforme& fuentes, const QString& rutaPdf,
                        QString* error)
{
    // Only ErrorInforme is turned into false with a message; any other exception reaches the
    // caller.
    try {
        return PrepararInforme(fichero, fuentes).exportarPdf(rutaPdf, error);
    } catch (const informe::ErrorInforme& e) {
        if (error) *error = e.mensaje();
        return false;
    }
}
