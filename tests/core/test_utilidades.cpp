// General helpers: fills, rounding, date literals and parameters, filter patterns, colour names,
// temporary files, removing empty folders, a template's data source and the web password.
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/util/utilidades.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.aTexto(4).toStdString(); }

#include <climits>

namespace {
Currency cur(const char* texto)
{
    bool ok = false;
    const Currency c = Currency::deTexto(QString::fromLatin1(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return c;
}
} // namespace

// ---------------------------------------------------------------- fills

TEST(Relleno, IzquierdaYDerecha)
{
    struct Caso {
        bool izquierda;
        const char* texto;
        int n;
        char relleno;
        const char* esperado;
    };
    const Caso casos[] = {
        {true, " 42 ", 5, '0', "00042"},
        {true, "123456", 4, '0', "1234"}, // too long: the first characters stay
        {true, "12", 2, '0', "12"},
        {true, "", 3, '0', "000"},
        {true, "7", 0, '0', ""},
        {true, "7", -3, '0', ""},
        {false, "AB", 4, '0', "AB00"},
        {false, "  AB\t", 4, '*', "AB**"},
        {false, "ABCDEF", 3, '0', "ABC"},
        {false, "                    ", 8, '0', "00000000"}, // the 20 blanks of a minor's identifier
        {false, "x", 0, '0', ""},
    };
    for (const Caso& c : casos) {
        const QString r = c.izquierda ? CompletarIzquierda(c.texto, c.n, QLatin1Char(c.relleno))
                                      : CompletarDerecha(c.texto, c.n, QLatin1Char(c.relleno));
        EXPECT_EQ(r, QString::fromLatin1(c.esperado)) << c.texto << " " << c.n;
    }
}

TEST(Relleno, LongitudEspaciosYRecorte)
{
    EXPECT_EQ(LongitudSinEspacios("  abc \r\n"), 3);
    EXPECT_EQ(LongitudSinEspacios(""), 0);
    EXPECT_EQ(LongitudSinEspacios(" a b "), 3);
    EXPECT_EQ(Espacios(3), "   ");
    EXPECT_EQ(Espacios(0), "");
    EXPECT_EQ(Espacios(-2), "");
    // Every character up to the blank goes, a letter with an accent stays.
    EXPECT_EQ(Recortar(QString::fromUtf8("\x01\t Ñu \x1f")), QString::fromUtf8("Ñu"));
}

// ---------------------------------------------------------------- rounding

TEST(Redondeo, TablaDeCasos)
{
    struct Caso {
        int decimales;
        const char* valor;
        const char* esperado;
    };
    const Caso casos[] = {
        {2, "2.345", "2.35"},
        {2, "-2.345", "-2.35"},
        {0, "0.5", "1"},
        {0, "-0.5", "-1"},
        {2, "1.004", "1.00"},
        {2, "-1.004", "-1.00"},
        {2, "-0.005", "-0.01"},
        {2, "0.0049", "0.00"},
        {2, "0.29", "0.29"},
        {1, "0.05", "0.1"},
        {3, "1.0005", "1.001"},
        {4, "1.2345", "1.2345"},
        {6, "1.2345", "1.2345"},
        {-1, "15", "20"},
        {-1, "-14.9999", "-10"},
        {-2, "149.9999", "100"},
        // Beyond the old 32-bit step (21,474,836.47 with two decimals).
        {2, "21474836.485", "21474836.49"},
        {2, "-21474836.485", "-21474836.49"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Redondear(c.decimales, cur(c.valor)), cur(c.esperado)) << c.decimales << " " << c.valor;
    // The largest amounts typed in the program (14 integer digits) round up to 15.
    EXPECT_EQ(Redondear(2, cur("99999999999999.995")), Currency::deUnidades(100000000000000));
    EXPECT_EQ(Redondear(0, cur("-99999999999999.5")), Currency::deUnidades(-100000000000000));
}

TEST(Redondeo, ExtremosDelTipo)
{
    const Currency maximo = Currency::deDiezmilesimas(INT64_MAX); // 922,337,203,685,477.5807
    EXPECT_EQ(Redondear(2, maximo).diezmilesimas(), 9223372036854775800LL);
    // Rounding up would leave the range: it stays at the last representable whole unit.
    EXPECT_EQ(Redondear(0, maximo).diezmilesimas(), 9223372036854770000LL);
    EXPECT_EQ(Redondear(0, Currency::deDiezmilesimas(INT64_MIN)).diezmilesimas(), -9223372036854770000LL);
    EXPECT_EQ(Redondear(-20, maximo), Currency());
}

TEST(Redondeo, DesdeDoubleSinDerivaBinaria)
{
    // 2.345 and 1.005 are just below the half as doubles; 0.29 * 100 is 28.999999999999996.
    EXPECT_EQ(Redondear(2, 2.345), cur("2.35"));
    EXPECT_EQ(Redondear(2, 1.005), cur("1.01"));
    EXPECT_EQ(Redondear(2, -1.005), cur("-1.01"));
    EXPECT_EQ(Redondear(2, 0.29), cur("0.29"));
    EXPECT_EQ(Redondear(2, 21474836.485), cur("21474836.49"));
}

TEST(Redondeo, SumaDeMuchasLineas)
{
    // 100,000 lines of 21% VAT on 0.07, each rounded to cents (0.0147 -> 0.01), and their sum:
    // exact, where a sum of doubles drifts.
    Currency total;
    const Currency base = cur("0.07");
    for (int i = 0; i < 100000; ++i) total += Redondear(2, base.porcentaje(cur("21")));
    EXPECT_EQ(total, cur("1000"));
    // Rounding the sum of the unrounded lines gives the other answer, 1470.
    Currency sinRedondear;
    for (int i = 0; i < 100000; ++i) sinRedondear += base.porcentaje(cur("21"));
    EXPECT_EQ(Redondear(2, sinRedondear), cur("1470"));
}

// ---------------------------------------------------------------- dates

TEST(Fechas, LiteralesSQL)
{
    EXPECT_EQ(FechaDesdeSQL(QDate(2015, 3, 5)), "'05.03.2015'");
    EXPECT_EQ(FechaHastaSQL(QDate(2015, 12, 31)), "'31.12.2015'");
    EXPECT_EQ(FechaDesdeSQL(QDateTime(QDate(2024, 2, 29), QTime(17, 5))), "'29.02.2024'");
    // Empty date boxes: null, the zero date, anything below 100 days from it.
    const QString hasta = QStringLiteral("'%1'").arg(QDate::currentDate().addDays(18250).toString("dd.MM.yyyy"));
    for (const QDate& vacia : {QDate(), QDate(1899, 12, 30), QDate(1900, 4, 8)}) {
        EXPECT_EQ(FechaDesdeSQL(vacia), "'01.01.1900'");
        EXPECT_EQ(FechaHastaSQL(vacia), hasta);
    }
    // Day 100 is a date.
    EXPECT_EQ(FechaDesdeSQL(QDate(1900, 4, 9)), "'09.04.1900'");
    // Dates before the zero date count as empty too.
    EXPECT_EQ(FechaDesdeSQL(QDate(1850, 6, 7)), "'01.01.1900'");
}

TEST(Fechas, ParametrosDeFiltro)
{
    const QDate d(2024, 3, 5);
    EXPECT_EQ(fechaDesdeParametro(d), QDateTime(d, QTime(0, 0)));
    EXPECT_EQ(fechaHastaParametro(d), QDateTime(d, QTime(0, 0)));
    EXPECT_EQ(fechaHastaExclusiva(d), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    EXPECT_EQ(fechaDesdeParametro(QDate()), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(fechaHastaParametro(QDate(1899, 12, 30)).date(), QDate::currentDate().addDays(18250));
}

class FiltrosEnBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        dm->ejecutar("CREATE TABLE PRUEBA_FILTRO (ID INTEGER, NOMBRE VARCHAR(20), FECHA DATE)");
        const struct {
            int id;
            const char* nombre;
            QDateTime fecha;
        } filas[] = {
            {1, "O'BRIEN", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
            {2, "MUÑOZ", QDateTime(QDate(2024, 3, 5), QTime(18, 30))}, // a time of day on the last day
            {3, "OBRADOR", QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
            {4, "ZAPATA", QDateTime(QDate(1950, 1, 1), QTime(0, 0))},
        };
        for (const auto& f : filas)
            dm->ejecutar("INSERT INTO PRUEBA_FILTRO VALUES (:ID, :N, :F)",
                         {{"ID", f.id}, {"N", QString::fromUtf8(f.nombre)}, {"F", f.fecha}});
    }
    QList<int> ids(const QString& where, const QVariantMap& p)
    {
        fb::Sentencia s(dm->datos, dm->transacion, "SELECT ID FROM PRUEBA_FILTRO WHERE " + where + " ORDER BY ID");
        s.setParams(p);
        s.ejecutar();
        QList<int> r;
        while (s.siguiente()) r << s.valor(0).toInt();
        return r;
    }
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
};

TEST_F(FiltrosEnBase, FechasComoParametros)
{
    const QDate desde(2024, 3, 5);
    // The literal and the inclusive parameter miss the row with a time on the last day.
    EXPECT_EQ(ids("FECHA >= " + FechaDesdeSQL(desde) + " AND FECHA <= " + FechaHastaSQL(desde), {}), (QList<int>{1}));
    EXPECT_EQ(ids("FECHA >= :D AND FECHA <= :H", {{"D", fechaDesdeParametro(desde)}, {"H", fechaHastaParametro(desde)}}),
              (QList<int>{1}));
    EXPECT_EQ(ids("FECHA >= :D AND FECHA < :H", {{"D", fechaDesdeParametro(desde)}, {"H", fechaHastaExclusiva(desde)}}),
              (QList<int>{1, 2}));
    // Empty boxes take everything.
    EXPECT_EQ(ids("FECHA >= :D AND FECHA < :H", {{"D", fechaDesdeParametro({})}, {"H", fechaHastaExclusiva({})}}),
              (QList<int>{1, 2, 3, 4}));
}

TEST_F(FiltrosEnBase, PatronesDeTextoDelUsuario)
{
    EXPECT_EQ(patronContiene(" brien "), "%BRIEN%");
    EXPECT_EQ(patronEmpieza("ob"), "OB%");
    EXPECT_EQ(patronEmpieza("ob", false), "ob%");
    // The apostrophe that broke the concatenated statements is just a character here.
    EXPECT_EQ(ids("NOMBRE LIKE :P", {{"P", patronContiene("o'b")}}), (QList<int>{1}));
    EXPECT_EQ(ids("NOMBRE LIKE :P", {{"P", patronEmpieza("ob")}}), (QList<int>{3}));
    EXPECT_EQ(ids("NOMBRE LIKE :P", {{"P", patronContiene(QString::fromUtf8("ñ"))}}), (QList<int>{2}));
    EXPECT_EQ(ids("NOMBRE LIKE " + LiteralSQL("O'BRIEN"), {}), (QList<int>{1}));
    // Name ranges: from "M" to "O" takes the names beginning with O as well.
    EXPECT_EQ(nombreDesdeRango("M", 4), "M   ");
    EXPECT_EQ(nombreHastaRango("O", 4), QString::fromUtf8("OÚÚÚ"));
    EXPECT_EQ(ids("NOMBRE BETWEEN :D AND :H", {{"D", nombreDesdeRango("M", 20)}, {"H", nombreHastaRango("O", 20)}}),
              (QList<int>{1, 2, 3}));
}

TEST_F(FiltrosEnBase, CodigoFuenteInforme)
{
    const char* alta = "INSERT INTO LIST_INFORME (CODLISTADO, NOMBRECORTO, CODFUENTE, CODTEMA) VALUES (:c, :n, :f, 13)";
    fb::ejecutar(dm->dbInformes, dm->transacion, alta, {{"c", 101}, {"n", "CARTA"}, {"f", 57}});
    fb::ejecutar(dm->dbInformes, dm->transacion, alta, {{"c", 102}, {"n", "O'DONNELL"}, {"f", 56}});
    fb::ejecutar(dm->dbInformes, dm->transacion, alta, {{"c", 103}, {"n", "SINFUENTE"}, {"f", QVariant()}});
    EXPECT_EQ(CodigoFuenteInforme("CARTA"), 57);
    EXPECT_EQ(CodigoFuenteInforme("O'DONNELL"), 56);
    EXPECT_EQ(CodigoFuenteInforme("NOEXISTE"), 0);
    EXPECT_EQ(CodigoFuenteInforme("SINFUENTE"), 0);
}

// ---------------------------------------------------------------- colours

TEST(Colores, Nombres)
{
    const struct {
        uint32_t color;
        const char* nombre;
    } casos[] = {
        {colores::clDefault, "Automatic"},
        {colores::clWindow, "Automatic"},
        {colores::clWindowText, "Automatic"},
        {0xFF000005u, "Automatic"}, // the window colour as later versions write it
        {0x0000FF, "Red"},
        {0xFF0000, "Blue"},
        {0x000000, "Black"},
        {0xFFFFFF, "White"},
        {0xC0DCC0, "MoneyGreen"},
        {0x8000000F, "BtnFace"},
        {colores::clNone, "None"},
        {0x00FF8040, "$00FF8040"},
        {0x8000001F, "$8000001F"}, // a system colour without a name
    };
    for (const auto& c : casos) EXPECT_EQ(NombreColor(c.color), QString::fromLatin1(c.nombre)) << std::hex << c.color;
}

// ---------------------------------------------------------------- temporary files

TEST(Temporales, CreadosConNombreUnicoYExtension)
{
    const QString dir = DirectorioTemporal();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith('/'));
    const QString a = FicheroTemporal("html");
    const QString b = FicheroTemporal("html");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    for (const QString& f : {a, b}) {
        const QFileInfo fi(f);
        EXPECT_TRUE(fi.exists());
        EXPECT_EQ(fi.size(), 0);
        EXPECT_EQ(fi.absolutePath() + '/', dir);
        EXPECT_TRUE(fi.fileName().startsWith("htm")) << f.toStdString();
        EXPECT_EQ(fi.suffix(), "html");
        // Only the user reads it.
        EXPECT_EQ(fi.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    }
    // No stray twin with another extension is left beside it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(a).path() + '/' + QFileInfo(a).completeBaseName() + ".tmp"));
    EXPECT_EQ(QFileInfo(FicheroTemporal(".xlsx")).suffix(), "xlsx");
    EXPECT_EQ(FicheroTemporal("../x"), "");
    LiberarFicheroTemporal(a);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    BorrarFicherosTemporales();
    EXPECT_FALSE(QFileInfo::exists(b));
}

TEST(Temporales, BorradosAlTerminarElPrograma)
{
    // A program that makes temporary files and ends: none of them is left.
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/ayudante_temporales", {});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QStringList ficheros = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(ficheros.size(), 2);
    for (const QString& f : ficheros) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
}

// ---------------------------------------------------------------- empty folders

TEST(CarpetasVacias, SeBorranDeAbajoArribaSinSeguirEnlaces)
{
    const QString raiz = prueba::carpetaTemporal() + "/arbol";
    QDir(raiz).removeRecursively();
    const QString fuera = prueba::carpetaTemporal() + "/fuera";
    QDir(fuera).removeRecursively();
    auto crear = [](const QString& ruta) { ASSERT_TRUE(QDir().mkpath(ruta)); };
    auto fichero = [](const QString& ruta) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    crear(raiz + "/a/b/c");           // empty all the way down: goes whole
    crear(raiz + "/d/e");             // e empty, d keeps a file
    fichero(raiz + "/d/nota.txt");
    crear(raiz + "/g/.oculta");       // a hidden empty folder goes, then g
    crear(raiz + "/h");               // holds only a hidden file: stays
    fichero(raiz + "/h/.oculto");
    crear(raiz + "/l");               // holds only a link: stays
    crear(fuera + "/vacia/honda");    // outside the tree, reached through the link
    ASSERT_TRUE(QFile::link(fuera, raiz + "/l/enlace"));
    ASSERT_TRUE(QFile::link(fuera + "/vacia", raiz + "/enlace_directo"));

    BorrarCarpetasVacias(raiz);

    EXPECT_TRUE(QFileInfo(raiz).isDir()); // the given folder itself stays
    EXPECT_FALSE(QFileInfo::exists(raiz + "/a"));
    EXPECT_FALSE(QFileInfo::exists(raiz + "/d/e"));
    EXPECT_TRUE(QFileInfo::exists(raiz + "/d/nota.txt"));
    EXPECT_FALSE(QFileInfo::exists(raiz + "/g"));
    EXPECT_TRUE(QFileInfo::exists(raiz + "/h/.oculto"));
    EXPECT_TRUE(QFileInfo(raiz + "/l/enlace").isSymLink());
    EXPECT_TRUE(QFileInfo(raiz + "/enlace_directo").isSymLink());
    // Nothing was removed through the links.
    EXPECT_TRUE(QFileInfo(fuera + "/vacia/honda").isDir());

    // An empty given folder stays too.
    const QString sola = prueba::carpetaTemporal() + "/sola";
    crear(sola);
    BorrarCarpetasVacias(sola);
    EXPECT_TRUE(QFileInfo(sola).isDir());
}

// ---------------------------------------------------------------- web password

TEST(ClaveWeb, DerivadaDelNif)
{
    // Worked from the derivation in utilidades.cpp:
    // "12345678Z": p = 1*2*...*8 = 40320; reversed "02304" -> 2304; q = 2304 * 40320 = 92897280;
    // v = q * 3.7 = 343719936 -> "343719936"; character i (from 1) + i + 20.
    EXPECT_EQ(ClaveWebDesdeNif("12345678Z"), "HJJOJSTOS");
    // No digit 1-9 before the last character: p = 1, r = 1, q = 1, v = 3.7 -> "3,7".
    EXPECT_EQ(ClaveWebDesdeNif("X0000009"), "HBN");
    EXPECT_EQ(ClaveWebDesdeNif(""), "HBN");
    // "123": p = 2, r = 2, q = 4, v = 14.8 -> "14,8".
    EXPECT_EQ(ClaveWebDesdeNif("123"), "FJCP");
    // "999999999": p = 9^8 = 43046721, r = 12764034; r * p wraps in 32 bits to a negative q,
    // v = -3924876639 -> eleven characters, cut to ten.
    EXPECT_EQ(ClaveWebDesdeNif("999999999"), "BIPJMRRRSQ");
    // The same digits give the same password, whatever the letters.
    EXPECT_EQ(ClaveWebDesdeNif("B12345674"), ClaveWebDesdeNif("X1234567L"));
}
