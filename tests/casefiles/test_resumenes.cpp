// The pending-billing summary: VAT and withholding on fees plus expenses, each rounded to cents
// halves away from zero, and the total, in exact cents.
#include "casefiles/resumenes.h"

#include <gtest/gtest.h>

#include <ostream>

// Amounts shown as text when a check fails.
void PrintTo(const Currency& c, std::ostream* os) { *os << c.aTexto(4).toStdString(); }

namespace {

Currency eur(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

struct CasoPendiente {
    const char* nombre;
    const char *suplidos, *gastos, *honorarios, *provisiones;
    int iva, irpf;
    const char *esperadoIva, *esperadoIrpf, *esperadoTotal;
};

const CasoPendiente kCasos[] = {
    // The worked example of the office's manual.
    {"ejemplo", "5.00", "10.00", "200.00", "50.00", 21, 15, "44.10", "31.50", "177.60"},
    // 0.50 x 21 % = 0.105 and x 15 % = 0.075: halves go up.
    {"medios_centimos", "0", "0", "0.50", "0", 21, 15, "0.11", "0.08", "0.53"},
    // A credit note's negative fees: halves go away from zero, downwards.
    {"negativos", "0", "0", "-0.50", "0", 21, 15, "-0.11", "-0.08", "-0.53"},
    // Supplies and provisions carry no tax.
    {"sin_base", "120.35", "0", "0", "200.00", 21, 15, "0.00", "0.00", "-79.65"},
    {"sin_porcentajes", "1", "2", "3", "4", 0, 0, "0.00", "0.00", "2.00"},
    // Large amounts stay exact.
    {"grandes", "0", "0.01", "99999999.99", "0", 21, 19, "21000000.00", "19000000.00", "102000000.00"},
};

class Pendiente : public ::testing::TestWithParam<CasoPendiente> {};

TEST_P(Pendiente, IvaIrpfYTotalAlCentimo)
{
    const CasoPendiente& c = GetParam();
    const ResumenPendiente r = CalcularPendiente(eur(c.suplidos), eur(c.gastos), eur(c.honorarios), eur(c.provisiones), c.iva, c.irpf);
    EXPECT_EQ(r.iva, eur(c.esperadoIva));
    EXPECT_EQ(r.irpf, eur(c.esperadoIrpf));
    EXPECT_EQ(r.total, eur(c.esperadoTotal));
    EXPECT_EQ(r.suplidos, eur(c.suplidos));
    EXPECT_EQ(r.provisiones, eur(c.provisiones));
}

INSTANTIATE_TEST_SUITE_P(Resumen, Pendiente, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
