// Spanish tax-identifier analysis. Expected values worked by hand: the DNI letter is
// "TRWAGMYFPDXBNJZSQVHLCKE"[number mod 23]; the entity control from the digit sums.
#include "core/state/globales.h"
#include "core/util/nif.h"

#include <gtest/gtest.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class Nif : public ::testing::Test {
protected:
    void SetUp() override
    {
        anterior = region;
        region.Pais = QStringLiteral("España");
    }
    void TearDown() override { region = anterior; }
    TRegion anterior;
};

struct Caso {
    const char* nif;
    const char* tipoNif;
    const char* tipoCalc;
    const char* dcNew;
    bool vuelta;
    const char* relleno1;
    const char* relleno2;
    bool reemplazar;
};

void comprobar(const Caso& c)
{
    const TRegistro r = AnalizarNif(QString::fromUtf8(c.nif));
    SCOPED_TRACE(c.nif);
    EXPECT_EQ(r.cTipoNif, QString::fromUtf8(c.tipoNif));
    EXPECT_EQ(r.cTipoCalc, QString::fromUtf8(c.tipoCalc));
    EXPECT_EQ(r.cDcNew, QString::fromUtf8(c.dcNew));
    EXPECT_EQ(r.lVuelta, c.vuelta);
    EXPECT_EQ(r.Relleno1, QString::fromUtf8(c.relleno1));
    EXPECT_EQ(r.Relleno2, QString::fromUtf8(c.relleno2));
    EXPECT_EQ(r.lReemplazar, c.reemplazar);
}

} // namespace

TEST_F(Nif, PersonasFisicas)
{
    const Caso casos[] = {
        // 12345678 mod 23 = 14 -> Z.
        {"12345678Z", "Español con DNI", "PF", "Z", true, "12345678", "12345678Z", true},
        // Typed without its letter: the letter is added.
        {"12345678", "Español con DNI", "PF", "Z", false, "12345678", "12345678Z", true},
        // A wrong letter is corrected.
        {"12345678A", "Español con DNI", "PF", "Z", false, "12345678", "12345678Z", true},
        // Seven digits are filled to eight: 1234567 mod 23 = 19 -> L.
        {"1234567", "Español con DNI", "PF", "L", false, "01234567", "01234567L", true},
        // Letter case, blanks and separators are not part of the identifier.
        {" 12.345.678-z ", "Español con DNI", "PF", "Z", true, "12345678", "12345678Z", true},
        // X1234567: 1234567 mod 23 = 19 -> L.
        {"X1234567L", "Extranjero residente en España", "PF", "L", true, "X1234567", "X1234567L", true},
        {"x1234567l", "Extranjero residente en España", "PF", "L", true, "X1234567", "X1234567L", true},
        // Y and Z stand for 1 and 2: 11234567 mod 23 = 10 -> X; 21234567 mod 23 = 1 -> R.
        {"Y1234567X", "Extranjero residente en España", "PF", "X", true, "Y1234567", "Y1234567X", true},
        {"Z1234567R", "Extranjero residente en España", "PF", "R", true, "Z1234567", "Z1234567R", true},
        {"M1234567L", "Extranjero no residente en España", "PF", "L", true, "M1234567", "M1234567L", true},
    };
    for (const Caso& c : casos) comprobar(c);
}

TEST_F(Nif, PersonasJuridicas)
{
    // 5881850: even positions 8+1+5 = 14, odd 5,8,8,0 doubled give 1+7+7+0 = 15; 29 -> k = 1.
    // 2826000: 8+6+0 = 14 and 4+4+0+0 = 8; 22 -> k = 8 (H). 1234567: 12 and 14; 26 -> k = 4 (4/D).
    // 0012345: 0+2+4 = 6 and 0+2+6+1 = 9; 15 -> k = 5 (5/E). 2800000: 8 and 4; 12 -> k = 8 (H).
    const Caso casos[] = {
        {"A58818501", "Entidad Juridica Nacional", "PJ", "1", true, "A5881850", "A58818501", true},
        {"A5881850", "Entidad Juridica Nacional", "PJ", "1", false, "A5881850", "A58818501", true},
        {"A5881850B", "Entidad Juridica Extranjera", "PJ", "A", false, "A5881850", "A5881850A", true},
        {"H1234567D", "Entidad Juridica Nacional ó Extranjera", "PJ", "D", true, "H1234567", "H1234567D", true},
        {"P2800000H", "Entidad Juridica Nacional y Extranjera", "PJ", "H", true, "P2800000", "P2800000H", true},
        {"Q2826000H", "Organismos Admon y religiosos", "PJ", "H", true, "Q2826000", "Q2826000H", true},
        {"S2800000H", "Organos de Estado", "PJ", "H", true, "S2800000", "S2800000H", true},
        // A dash inside the number never reaches the digit sums.
        {"B-1234567", "Entidad Juridica Nacional", "PJ", "4", false, "B1234567", "B12345674", true},
        // The entity letters N, U, V and W.
        {"N0012345E", "Entidad Juridica Extranjera", "PJ", "E", true, "N0012345", "N0012345E", true},
        {"W0012345E", "Establecimiento permanente de entidad no residente", "PJ", "E", true, "W0012345", "W0012345E", true},
        {"U12345674", "Unión Temporal de Empresas", "PJ", "4", true, "U1234567", "U12345674", true},
        {"V1234567D", "Otras entidades", "PJ", "D", true, "V1234567", "V1234567D", true},
        // Fewer than 7 digits: the error placeholder, never to replace what was typed.
        {"B1234", "Entidad Juridica Nacional", "PJ", "?", false, "ERR. NIF", "ERR. NIF?", false},
    };
    for (const Caso& c : casos) comprobar(c);
}

TEST_F(Nif, SinFamiliaOSinControl)
{
    const Caso casos[] = {
        {"", "Menor sin DNI", "MM", "", true, "00000000", "00000000", false},
        {"K1234567", "Español menor de 14 años sin DNI", "", "", true, "00000000", "00000000", false},
        {"K1234567L", "Español menor de 14 años sin DNI", "", "", true, "00000000", "00000000", false},
        {"L1234567", "Español sin DNI no residente en España", "", "", true, "00000000", "00000000", false},
        // A passport of nine characters is cut to eight in the fill fields.
        {"AB1234567", "Pasaporte Extranjero", "XX", "", true, "AB123456", "AB123456", false},
        // An unknown letter: analysed as a DNI, but the letter would be lost.
        {"T1234567A", "Documento desconocido", "PF", "L", false, "01234567", "01234567L", false},
        // Nine digits: the last would be lost.
        {"123456789", "Español con DNI", "PF", "Z", false, "12345678", "12345678Z", false},
    };
    for (const Caso& c : casos) comprobar(c);
}

TEST_F(Nif, LoTecleadoSoloSeSustituyePorUnIdentificadorBienFormado)
{
    const struct {
        const char* tecleado;
        const char* queda;
    } casos[] = {
        {"12345678", "12345678Z"},
        {"12345678A", "12345678Z"},
        {"y1234567x", "Y1234567X"},
        {"B1234", "B1234"},
        {"", ""},
        {"K1234567L", "K1234567L"},
        {"AB1234567", "AB1234567"},
        {"T1234567A", "T1234567A"},
        {"123456789", "123456789"},
        {"12345678ZZ", "12345678ZZ"},
    };
    for (const auto& c : casos) EXPECT_EQ(NifAlSalir(QString::fromUtf8(c.tecleado)), QString::fromUtf8(c.queda)) << c.tecleado;
}

TEST_F(Nif, FueraDeEspanaNoSeAnaliza)
{
    region.Pais = QStringLiteral("Portugal");
    const TRegistro r = AnalizarNif(" pt-123 ");
    EXPECT_EQ(r.Relleno1, " pt-123 ");
    EXPECT_EQ(r.Relleno2, " pt-123 ");
    EXPECT_FALSE(r.lVuelta);
    EXPECT_TRUE(r.cDcNew.isEmpty());
    EXPECT_TRUE(r.cTipoCalc.isEmpty());
    EXPECT_TRUE(r.cTipoNif.isEmpty());
    EXPECT_EQ(NifAlSalir(" pt-123 "), " pt-123 ");
}
