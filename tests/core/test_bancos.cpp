// Bank codes and IBAN. Expected control digits worked from the rules: the CCC weights
// 4,8,5,10,9,7,3,6 and 1,2,4,8,5,10,9,7,3,6 with 11 - (S mod 11); the IBAN by MOD 97-10.
#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/ui/mensajes.h"
#include "core/util/bancos.h"

#include <gtest/gtest.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Checks the two CCC control digits: the first from bank and branch, the second from the ten-digit
// account. Anything that is not all digits, or not exactly 4, 4 and 10 characters long, gives an
// empty text.
TEST(Bancos, DigitosControlCCC)
{
    const struct {
        const char* banco;
        const char* sucursal;
        const char* cuenta;
        const char* esperado;
    } casos[] = {
        // 2100 0418: S = 95, 95 mod 11 = 7 -> 4; 0200051332: S = 105, mod 11 = 6 -> 5.
        {"2100", "0418", "0200051332", "45"},
        {"0049", "1500", "1234567892", "05"},
        {"2085", "2066", "3456789011", "62"},
        {"4051", "4138", "3340524785", "30"},
        // S = 0 gives 11 -> 0; S = 1 (mod 11 = 1) gives 1.
        {"0000", "0000", "1000000000", "01"},
        {"CAJA", "OFIC", "0000000000", ""},
        {"CAJA", "OFIC", "", ""},
        {"2100", "0418", "02000513A2", ""},
        {"2100", "04 8", "0200051332", ""},
        {"210", "0418", "0200051332", ""},   // a part of the wrong length
        {"2100", "0418", "020005133", ""},
    };
    // The three parts go into the failure message, so a broken case names its own inputs.
    for (const auto& c : casos)
        EXPECT_EQ(DigitosControlCCC(c.banco, c.sucursal, c.cuenta), QString::fromLatin1(c.esperado))
            << c.banco << " " << c.sucursal << " " << c.cuenta;
}

TEST(Bancos, LetrasYDigitosIBAN)
{
    // Letters count up from A = 10, so E = 14 and S = 28; digits and any other character come back
    // unchanged.
    EXPECT_EQ(letraANumeroIBAN('A'), "10");
    EXPECT_EQ(letraANumeroIBAN('E'), "14");
    EXPECT_EQ(letraANumeroIBAN('S'), "28");
    EXPECT_EQ(letraANumeroIBAN('Z'), "35");
    EXPECT_EQ(letraANumeroIBAN('7'), "7");
    EXPECT_EQ(letraANumeroIBAN('-'), "-");

    const struct {
        const char* ccc;
        const char* pais;
        const char* esperado;
    } casos[] = {
        {"21000418450200051332", "ES", "91"},
        {"40514138303340524785", "ES", "05"}, // below 10: a leading zero
        {"00491500051234567892", "ES", "60"},
        {"30006000011234567890189", "FR", "76"},
        {"NWBK60161331926819", "GB", "29"},   // letters in the account itself
        {"30006000011234567890189", "fr", "76"},
        {"2100041845020005133-", "ES", "48"}, // '-' counts as '0'
        {"2100 0418", "ES", ""},
        {"2100.0418", "ES", ""},
    };
    // The digits are 98 minus the MOD 97 remainder, always written with two digits, so a remainder
    // of 93 gives "05". A lowercase country gives the same digits as uppercase ("fr" and "FR" both
    // give 76). A space or a dot in the account gives an empty text.
    for (const auto& c : casos) EXPECT_EQ(digitosControlIBAN(c.ccc, c.pais), QString::fromLatin1(c.esperado)) << c.ccc;

    // calcularIBAN puts the country and its two digits in front of the account. It takes only
    // exactly twenty digits: 19 or 21 digits, letters or an empty account give an empty text.
    EXPECT_EQ(calcularIBAN("21000418450200051332", "ES"), "ES9121000418450200051332");
    EXPECT_EQ(calcularIBAN("40514138303340524785", "ES"), "ES0540514138303340524785");
    EXPECT_EQ(calcularIBAN("2100041845020005133", "ES"), "");   // 19
    EXPECT_EQ(calcularIBAN("210004184502000513321", "ES"), ""); // 21
    EXPECT_EQ(calcularIBAN("CAJAOFIC000000000000", "ES"), "");  // letters
    EXPECT_EQ(calcularIBAN("", "ES"), "");
}

TEST(Bancos, CompruebaIBAN)
{
    QStringList avisos;
    // The respondent stands in for the message box. Every notice must be an information box with
    // only OK; its text is recorded and OK is returned.
    mensajes::setRespondedor([&](const mensajes::Mostrado& m) {
        EXPECT_EQ(m.tipo, mtInformacion);
        EXPECT_EQ(m.botones, mbOk);
        avisos << m.texto;
        return int(mrOk);
    });
    // The expected notice, with the space before the comma exactly as CompruebaIBAN shows it.
    const QString aviso = QString::fromUtf8("IBAN no español , no se verificará dicha cuenta");
    const struct {
        const char* iban;
        const char* banco;
        const char* sucursal;
        const char* dc;
        const char* cuenta;
        bool pasa;
        bool avisa;
    } casos[] = {
        {"ES91", "2100", "0418", "45", "0200051332", true, false},
        {" ES91 ", " 2100", "0418 ", "45", "0200051332 ", true, false},
        {"ES05", "4051", "4138", "30", "3340524785", true, false},
        {"ES90", "2100", "0418", "45", "0200051332", false, false},
        {"ES91", "2100", "0418", "44", "0200051332", false, false},
        {"ES91", "2100", "418", "45", "0200051332", false, false}, // not filled: not 20 digits
        {"CAJA", "CAJA", "OFIC", "00", "0000000000", true, false},
        {"CAJA", "", "", "", "", true, false},
        {"FR76", "2100", "0418", "45", "0200051332", true, true},
        {"GB29", "", "", "", "", true, true},
        // Not a prefix at all: refused, no notice.
        {"", "2100", "0418", "45", "0200051332", false, false},
        {"0000", "2100", "0418", "45", "0200051332", false, false},
        {"00ES", "2100", "0418", "45", "0200051332", false, false},
        {"ES9", "2100", "0418", "45", "0200051332", false, false},
        {"es91", "2100", "0418", "45", "0200051332", false, false},
        {"E S9", "2100", "0418", "45", "0200051332", false, false},
    };
    // The list is cleared for each case, so the check after the call sees only that call's
    // notices. A prefix of another country passes with exactly one notice.
    for (const auto& c : casos) {
        avisos.clear();
        // Spaces around any part are ignored. A short branch such as "418" is not padded here and
        // fails, unlike in completarCCC below; a lowercase "es91" is refused.
        EXPECT_EQ(CompruebaIBAN(c.iban, c.banco, c.sucursal, c.dc, c.cuenta), c.pasa) << "'" << c.iban << "'";
        EXPECT_EQ(avisos, c.avisa ? QStringList{aviso} : QStringList{}) << "'" << c.iban << "'";
    }
    // The respondent holds avisos by reference, so it is removed before that list goes out of
    // scope.
    mensajes::setRespondedor(nullptr);
}

TEST(Bancos, CuentaCompletaYPrefijo)
{
    const struct {
        const char* banco;
        const char* sucursal;
        const char* dc;
        const char* cuenta;
        const char* ccc; // "" when it cannot be completed
        const char* prefijo;
    } casos[] = {
        {"2100", "0418", "45", "0200051332", "21000418450200051332", "ES91"},
        {"2100", "418", "45", "200051332", "21000418450200051332", "ES91"}, // filled as a save fills
        {"2100 ", "0418", " 45", "0200051332", "21000418450200051332", "ES91"},
        {"2100", "", "", "0200051332", "21000000000200051332", "ES22"},
        {"CAJA", "OFIC", "00", "0000000000", "", ""},
        {"2100", "0418", "45", "", "", ""},
        {"", "0418", "45", "0200051332", "", ""},
        {"2100", "0418", "4X", "0200051332", "", ""},
        {"2100", "04185", "45", "0200051332", "", ""},
        {"21 0", "0418", "45", "0200051332", "", ""},
    };
    // cuentaCompleta holds exactly when completarCCC returns a code. completarCCC trims each part
    // and pads short parts on the left with zeros ("418" becomes "0418"). An empty branch and
    // empty control digits become zeros (2100 0000 00 0200051332, prefix ES22). An empty bank or
    // account, letters, or a part too long give an empty text.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + "/" + c.sucursal + "/" + c.dc + "/" + c.cuenta);
        EXPECT_EQ(cuentaCompleta(c.banco, c.sucursal, c.dc, c.cuenta), *c.ccc != 0);
        EXPECT_EQ(completarCCC(c.banco, c.sucursal, c.dc, c.cuenta), QString::fromLatin1(c.ccc));
        EXPECT_EQ(prefijoIBAN(c.banco, c.sucursal, c.dc, c.cuenta), QString::fromLatin1(c.prefijo));
    }
    // Each part is trimmed before the parts are joined with dashes.
    EXPECT_EQ(cuentaConGuiones(" 2100", "0418", "45", "0200051332 "), "2100-0418-45-0200051332");
    // The leading space is dropped before padding, so the result is still four characters: "0418".
    EXPECT_EQ(RellenarIzquierda(" 418", 4, '0'), "0418");
    EXPECT_EQ(longitudRecortada(" 418 "), 3);
}

TEST(Bancos, ObtenerSwift)
{
    prueba::BaseDatosPrueba bd;
    dm->ejecutar("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SWIFT) VALUES ('2100', 'CAIXABANK', 'CAIXESBBXXX')");
    dm->ejecutar("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SWIFT) VALUES ('0049', 'SANTANDER', NULL)");
    EXPECT_EQ(ObtenerSwift("2100"), "CAIXESBBXXX");
    // A NULL SWIFT gives an empty text, as an unknown bank does.
    EXPECT_EQ(ObtenerSwift("0049"), "");
    EXPECT_EQ(ObtenerSwift("9999"), "");
    // A code holding a quote also gives an empty text, and no exception reaches the test.
    EXPECT_EQ(ObtenerSwift("21'0"), "");
}
