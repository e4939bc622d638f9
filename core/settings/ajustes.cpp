// The installation pictures, the office row's defaults and the single-row windows' toolbar; see
// ajustes.h and filaunica.h.
#include "ajustes.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/settings/filaunica.h"
#include "core/state/globales.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The list set through setCarpetasBmp, kept for the whole run; while it is empty, CarpetasBmp
// builds the default folders instead.
QStringList& carpetasBmpPropias()
{
    static QStringList c;
    return c;
}

} // namespace

// ---------------------------------------------------------------- installation pictures

QStringList CarpetasBmp()
{
    // A list that has been set replaces the default folders completely; none of the defaults is
    // added after it.
    if (!carpetasBmpPropias().isEmpty()) return carpetasBmpPropias();
    QStringList r;
    // With no program path the program folder's "bmp" is skipped, and when PLEITORA_SOURCE_DIR is
    // defined at build time that folder's "bmp" comes second, so a program run from its build tree
    // still finds its pictures.
    if (!RutaAplicacion.isEmpty()) r << QDir(RutaAplicacion).filePath(QStringLiteral("bmp"));
#ifdef PLEITORA_SOURCE_DIR
    r << QDir(QStringLiteral(PLEITORA_SOURCE_DIR)).filePath(QStringLiteral("bmp"));
#endif
    return r;
}

// Passing an empty list brings the defaults back, because CarpetasBmp only uses this list when it
// is not empty.
void setCarpetasBmp(const QStringList& carpetas) { carpetasBmpPropias() = carpetas; }

QString RutaEscudoBlanco()
{
    for (const QString& carpeta : CarpetasBmp()) {
        const QString ruta = QDir(carpeta).filePath(QStringLiteral("escudoBlanco.bmp"));
        // isFile also skips a directory that happens to carry the picture's name, and the search
        // goes on to the next folder.
        if (QFileInfo(ruta).isFile()) return ruta;
    }
    return QString();
}

// ---------------------------------------------------------------- the office row

void nuevaFilaEmpresa(Consulta& q)
{
    // Each call takes the next value of GEN_REMESAS as the key, since GEN_ID with step 1 advances
    // the generator.
    q.campo(QStringLiteral("CODIGO")).setEntero(dm->escalar(QStringLiteral("SELECT GEN_ID(GEN_REMESAS, 1) FROM RDB$DATABASE")).toInt());
    q.campo(QStringLiteral("SERIE_MISMANUMERACION")).setTexto(QStringLiteral("N"));
    q.campo(QStringLiteral("ACTIVAR_LOGS")).setTexto(QStringLiteral("N"));
    // Start-up reads the country and currency from this row: a row without them would leave the
    // program without its number format at the next start.
    if (!region.Pais.isEmpty()) q.campo(QStringLiteral("PAIS")).setTexto(region.Pais);
    if (!region.Moneda.isEmpty()) q.campo(QStringLiteral("MONEDA")).setTexto(region.Moneda);
}

// ---------------------------------------------------------------- single-row windows

void quitarAltaYBaja(VentanaRegistro<TFormIdioma>& ventana)
{
    // Each role is hidden and disabled; a role the window has no action for (null) is skipped.
    for (RolBoton rol : {RolBoton::Nuevo, RolBoton::Borrar})
        if (QAction* a = ventana.boton(rol)) {
            a->setVisible(false);
            a->setEnabled(false);
        }
}

// ---------------------------------------------------------------- merged documents

namespace {

// The user's home: the root the program folder lives under (PLEITORA_UNIDAD when set).
QString casaUsuario()
{
    // Order of precedence: the program's own drive, then PLEITORA_UNIDAD, then the user's home
    // folder.
    if (!UnidadAplicacion.isEmpty()) return UnidadAplicacion;
    const QString unidad = qEnvironmentVariable("PLEITORA_UNIDAD");
    return unidad.isEmpty() ? QDir::homePath() : unidad;
}

} // namespace

QString CarpetaDocumentosDeAjuste(const QString& valor)
{
    const QString casa = casaUsuario();
    QString v = valor.trimmed();
    if (v.isEmpty()) {
        QString documentos;
        // The desktop's documents folder is used only when the root is the real home: with root
        // "/mnt/u" and an empty value the result is "/mnt/u/Documentos/Pleitora".
        if (QDir(casa) == QDir(QDir::homePath())) documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The desktop can report the home itself as its documents folder; "Documentos" under the
        // root is used then too.
        if (documentos.isEmpty() || QDir(documentos) == QDir(casa)) documentos = QDir(casa).filePath(QStringLiteral("Documentos"));
        return QDir::cleanPath(QDir(documentos).filePath(QStringLiteral("Pleitora")));
    }
    if (v == QLatin1String("~")) return casa;
    // Only the prefix is dropped, so "~/exp" becomes "exp" and then lies under the root; "~exp"
    // stays as it is and is also taken as relative.
    if (v.startsWith(QLatin1String("~/"))) v = v.mid(2);
    return QDir::cleanPath(QDir::isAbsolutePath(v) ? v : QDir(casa).filePath(v));
}

QString CarpetaDocumentos(QString* error)
{
    QString valor;
    // Without a connection the value stays empty and the default folder is used.
    if (dm && dm->conectado())
        valor = dm->escalar(QStringLiteral("SELECT FIRST 1 CARPETA_DOCUMENTOS FROM EMPRESA ORDER BY CODIGO")).toString();
    const QString carpeta = CarpetaDocumentosDeAjuste(valor);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // gives the error.
    if (!QDir().mkpath(carpeta)) {
        if (error) *error = QStringLiteral("No se ha podido crear la carpeta de documentos %1").arg(carpeta);
        return {};
    }
    return carpeta;
}
