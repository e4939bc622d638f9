// General helpers; see utilidades.h.
#include "utilidades.h"

#include "core/data/dm.h"
#include "platform/escritorio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>

// ---------------------------------------------------------------- texts

QString Recortar(const QString& texto)
{
    qsizetype i = 0;
    qsizetype f = texto.size();
    while (i < f && texto.at(i).unicode() <= ' ') ++i;
    while (f > i && texto.at(f - 1).unicode() <= ' ') --f;
    return texto.mid(i, f - i);
}

QString CompletarIzquierda(const QString& texto, int n, QChar relleno)
{
    if (n <= 0) return {};
    const QString t = Recortar(texto);
    if (t.size() >= n) return t.left(n);
    return QString(n - t.size(), relleno) + t;
}

QString CompletarDerecha(const QString& texto, int n, QChar relleno)
{
    if (n <= 0) return {};
    const QString t = Recortar(texto);
    if (t.size() >= n) return t.left(n);
    return t + QString(n - t.size(), relleno);
}

int LongitudSinEspacios(const QString& texto) { return static_cast<int>(Recortar(texto).size()); }

QString Espacios(int n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

// ---------------------------------------------------------------- rounding

Currency Redondear(int decimales, Currency valor)
{
    // A currency value has four decimals: rounding to four or more changes nothing.
    if (decimales >= 4) return valor;
    // Rounding to a unit of 10^19 ten-thousandths or more leaves nothing of any amount.
    if (4 - decimales > 18) return {};
    __int128 paso = 1;
    for (int i = 0; i < 4 - decimales; ++i) paso *= 10;
    const __int128 v = valor.diezmilesimas();
    __int128 q = v / paso;
    __int128 r = v % paso;
    if (r < 0) r = -r;
    if (2 * r >= paso) q += (v < 0 ? -1 : 1);
    __int128 resultado = q * paso;
    // Rounding away from zero at the very ends of the range stays at the end of the range.
    if (resultado > INT64_MAX) resultado -= paso;
    if (resultado < INT64_MIN) resultado += paso;
    return Currency::deDiezmilesimas(static_cast<int64_t>(resultado));
}

Currency Redondear(int decimales, double valor) { return Redondear(decimales, Currency::deDouble(valor)); }

// ---------------------------------------------------------------- dates of filters

bool esFechaVacia(const QDate& fecha)
{
    static const QDate base(1899, 12, 30);
    return !fecha.isValid() || base.daysTo(fecha) < 100;
}

QDate fechaDesdeAbierta() { return QDate(1900, 1, 1); }
QDate fechaHastaAbierta() { return QDate::currentDate().addDays(18250); }

static QString literalFecha(const QDate& f)
{
    return QStringLiteral("'%1.%2.%3'")
        .arg(f.day(), 2, 10, QLatin1Char('0'))
        .arg(f.month(), 2, 10, QLatin1Char('0'))
        .arg(f.year());
}

QString FechaDesdeSQL(const QDate& fecha) { return literalFecha(esFechaVacia(fecha) ? fechaDesdeAbierta() : fecha); }
QString FechaHastaSQL(const QDate& fecha) { return literalFecha(esFechaVacia(fecha) ? fechaHastaAbierta() : fecha); }
QString FechaDesdeSQL(const QDateTime& fecha) { return FechaDesdeSQL(fecha.date()); }
QString FechaHastaSQL(const QDateTime& fecha) { return FechaHastaSQL(fecha.date()); }

QDateTime fechaDesdeParametro(const QDate& fecha)
{
    return QDateTime(esFechaVacia(fecha) ? fechaDesdeAbierta() : fecha, QTime(0, 0));
}

QDateTime fechaHastaParametro(const QDate& fecha)
{
    return QDateTime(esFechaVacia(fecha) ? fechaHastaAbierta() : fecha, QTime(0, 0));
}

QDateTime fechaHastaExclusiva(const QDate& fecha) { return fechaHastaParametro(fecha).addDays(1); }

// ---------------------------------------------------------------- filters from user text

QString patronContiene(const QString& texto, bool mayusculas)
{
    const QString t = Recortar(texto);
    return QLatin1Char('%') + (mayusculas ? t.toUpper() : t) + QLatin1Char('%');
}

QString patronEmpieza(const QString& texto, bool mayusculas)
{
    const QString t = Recortar(texto);
    return (mayusculas ? t.toUpper() : t) + QLatin1Char('%');
}

QString textoEmpieza(const QString& texto, bool mayusculas)
{
    const QString t = Recortar(texto);
    return mayusculas ? t.toUpper() : t;
}

QString nombreDesdeRango(const QString& texto, int ancho) { return CompletarDerecha(texto, ancho, QLatin1Char(' ')); }
QString nombreHastaRango(const QString& texto, int ancho) { return CompletarDerecha(texto, ancho, QChar(0x00DA)); }

QString LiteralSQL(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// ---------------------------------------------------------------- colours

namespace {
struct ColorConNombre {
    uint32_t valor;
    const char* nombre;
};

// The named colours, in the order the names are looked up (the first name of a value wins).
constexpr ColorConNombre kColores[] = {
    {0x000000, "Black"},  {0x000080, "Maroon"},  {0x008000, "Green"},  {0x008080, "Olive"},
    {0x800000, "Navy"},   {0x800080, "Purple"},  {0x808000, "Teal"},   {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},     {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},   {0xFFFFFF, "White"},
    {0xC0DCC0, "MoneyGreen"}, {0xF0CAA6, "SkyBlue"}, {0xF0FBFF, "Cream"}, {0xA4A0A0, "MedGray"},
    {colores::clNone, "None"}, {colores::clDefault, "Default"},
};

// System colours by their index (the low byte of a system colour value).
constexpr const char* kColoresSistema[] = {
    "ScrollBar", "Background", "ActiveCaption", "InactiveCaption", "Menu", "Window", "WindowFrame",
    "MenuText", "WindowText", "CaptionText", "ActiveBorder", "InactiveBorder", "AppWorkSpace",
    "Highlight", "HighlightText", "BtnFace", "BtnShadow", "GrayText", "BtnText",
    "InactiveCaptionText", "BtnHighlight", "3DDkShadow", "3DLight", "InfoText", "InfoBk", nullptr,
    "HotLight", "GradientActiveCaption", "GradientInactiveCaption", "MenuHighlight", "MenuBar",
};

// System colours are written with the high bit set ($80000005) or, by later versions of the
// platform, with the whole high byte ($FF000005): both mean the same colour.
bool esColorSistema(uint32_t color, uint32_t* indice)
{
    const uint32_t alto = color & 0xFF000000u;
    if (alto != 0x80000000u && alto != 0xFF000000u) return false;
    *indice = color & 0x00FFFFFFu;
    return true;
}
} // namespace

QString NombreColor(uint32_t color)
{
    uint32_t indice = 0;
    if (color == colores::clDefault) return QStringLiteral("Automatic");
    if (esColorSistema(color, &indice)) {
        if (indice == (colores::clWindow & 0xFFu) || indice == (colores::clWindowText & 0xFFu))
            return QStringLiteral("Automatic");
        if (indice < std::size(kColoresSistema) && kColoresSistema[indice])
            return QString::fromLatin1(kColoresSistema[indice]);
    }
    for (const ColorConNombre& c : kColores)
        if (c.valor == color) return QString::fromLatin1(c.nombre);
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

// ---------------------------------------------------------------- temporary files

namespace {
// The temporary files this program made; removed when the program ends.
class RegistroTemporales {
public:
    ~RegistroTemporales() { borrarTodos(); }
    void anadir(const QString& f)
    {
        QMutexLocker l(&m_mutex);
        m_ficheros.insert(f);
    }
    void borrar(const QString& f)
    {
        QMutexLocker l(&m_mutex);
        if (m_ficheros.remove(f)) QFile::remove(f);
    }
    void borrarTodos()
    {
        QMutexLocker l(&m_mutex);
        for (const QString& f : std::as_const(m_ficheros)) QFile::remove(f);
        m_ficheros.clear();
    }

private:
    QMutex m_mutex;
    QSet<QString> m_ficheros;
};

RegistroTemporales& registroTemporales()
{
    static RegistroTemporales r;
    return r;
}
} // namespace

QString DirectorioTemporal()
{
    const QString t = QDir::tempPath();
    const QFileInfo fi(t);
    if (t.isEmpty() || !fi.isDir() || !fi.isWritable()) return {};
    return t.endsWith(QLatin1Char('/')) ? t : t + QLatin1Char('/');
}

QString FicheroTemporal(const QString& extensionDada)
{
    QString extension = extensionDada;
    while (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    // The extension becomes part of a file name: nothing that could leave the folder.
    if (extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\')) || extension.contains(QChar(0)))
        return {};
    const QString dir = DirectorioTemporal();
    if (dir.isEmpty()) return {};
    const QString plantilla = dir + extension.left(3) + QStringLiteral("XXXXXX")
        + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    QTemporaryFile f(plantilla);
    f.setAutoRemove(false);
    if (!f.open()) return {};
    const QString nombre = f.fileName();
    f.close();
    registroTemporales().anadir(nombre);
    return nombre;
}

void LiberarFicheroTemporal(const QString& fichero) { registroTemporales().borrar(fichero); }

void BorrarFicherosTemporales() { registroTemporales().borrarTodos(); }

// ---------------------------------------------------------------- folders

static void borrarVaciasDentro(const QString& carpeta)
{
    const QDir dir(carpeta);
    // Sub-folders only, hidden ones too; links are not folders of this tree.
    const QFileInfoList hijas = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System
                                                   | QDir::NoSymLinks);
    for (const QFileInfo& h : hijas) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (h.isSymLink() || !h.isDir()) continue;
        const QString ruta = h.absoluteFilePath();
        borrarVaciasDentro(ruta);
        // rmdir refuses a folder that still holds anything.
        QDir().rmdir(ruta);
    }
}

void BorrarCarpetasVacias(const QString& carpeta)
{
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) return;
    borrarVaciasDentro(carpeta);
}

QString ProgramaAsociado(const QString& fichero) { return plataforma::ProgramaAsociado(fichero); }

// ---------------------------------------------------------------- database

int CodigoFuenteInforme(const QString& nombrecorto)
{
    const QVariant v = fb::escalar(dm->dbInformes, dm->transacion,
                                   QStringLiteral("select codfuente from list_informe where nombrecorto =:nombrecorto"),
                                   {{QStringLiteral("nombrecorto"), nombrecorto}});
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

// ---------------------------------------------------------------- web access

namespace {
// The two constants of the derivation.
const Currency kFactorClave = Currency::deDiezmilesimas(37000); // 3.7
constexpr int kDesplazamientoClave = 20;

// A currency value as text the way the program always wrote it without a format: the integer
// part, and ',' with the decimals without trailing zeros when there are any ("-12,5", "43").
QString textoMoneda(Currency c)
{
    QString t = c.aTexto(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}
} // namespace

// The derivation:
// 1. p := the product of the digits 1-9 of the NIF, all but the last character (zeros and other
//    characters are skipped; p starts at 1), in 32-bit integers that wrap.
// 2. r := the digits of p in reverse order read as a number, with p's sign.
// 3. q := r * p as a signed 32-bit product that wraps; v := q * 3.7 as a currency value,
//    written as in textoMoneda.
// 4. The character at position i (from 1) of that text becomes the one whose code is its own
//    plus i plus 20, so that '-', ',' and the digits give letters 'A'..'W'.
// 5. The first 10 characters.
// The same NIF always gives the same password, on every workstation.
QString ClaveWebDesdeNif(const QString& nif)
{
    uint32_t producto = 1;
    for (qsizetype i = 0; i + 1 < nif.size(); ++i) {
        const QChar ch = nif.at(i);
        if (ch >= QLatin1Char('1') && ch <= QLatin1Char('9')) producto *= static_cast<uint32_t>(ch.unicode() - '0');
    }
    const int32_t p = static_cast<int32_t>(producto);
    const int64_t magnitud = p < 0 ? -static_cast<int64_t>(p) : p;
    QString digitos = QString::number(magnitud);
    std::reverse(digitos.begin(), digitos.end());
    int64_t r = digitos.toLongLong();
    if (p < 0) r = -r;
    const int32_t q = static_cast<int32_t>(static_cast<uint32_t>(r) * static_cast<uint32_t>(p));
    const QString texto = textoMoneda(Currency::deUnidades(q) * kFactorClave);
    QString clave;
    for (qsizetype i = 0; i < texto.size() && clave.size() < 10; ++i)
        clave += QChar(static_cast<char16_t>(texto.at(i).unicode() + (i + 1) + kDesplazamientoClave));
    return clave;
}
