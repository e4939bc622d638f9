// The VAT and withholding line dialog and the invoice split dialog offscreen over a real chart:
// the amounts they show from the line's amount and as the user keys the base or the total, the
// check boxes, what they answer, and the withholding account without a percentage.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"

#include "accounting/altadiario.h"
#include "accounting/altafactura.h"
#include "accounting/partidaiva.h"
#include "core/dataset/editores.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Printed with four decimals, so a failure shows a difference below a cent.
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.aTexto(4).toStdString(); }

namespace {

Currency eur(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

// Builds the chart the dialogs read. It distinguishes a NULL percentage from 0: 472-0000000 has
// VAT 0, and 475-0000009 has a withholding of 0. It also adds series 7.
void plan()
{
    struct Cuenta {
        const char* cuenta;
        const char* descripcion;
        QVariant iva, rec, irpf;
        const char* tipo;
        const char* nif;
    };
    const Cuenta cuentas[] = {
        {"400-0000001", "PAPELERIA LEGAL, S.L.", {}, {}, {}, nullptr, "B22222222"},
        {"430-0000001", "CLIENTE UNO", {}, {}, {}, nullptr, "11111111H"},
        {"472-0000000", "IVA SIN PORCENTAJE", 0, 0, {}, nullptr, nullptr},
        {"472-0000021", "H.P. IVA SOPORTADO 21%", 21, 0, {}, nullptr, nullptr},
        {"472-0000010", "H.P. IVA SOPORTADO 10% RE", 10, 1.4, {}, nullptr, nullptr},
        {"475-0000001", "RETENCIONES PROFESIONALES", {}, {}, 7.5, "Profesionales", nullptr},
        {"475-0000009", "RETENCIONES SIN PORCENTAJE", {}, {}, 0, "Profesionales", nullptr},
        {"477-0000021", "H.P. IVA REPERCUTIDO 21%", 21, 0, {}, nullptr, nullptr},
        {"629-0000001", "OTROS SERVICIOS", {}, {}, {}, nullptr, nullptr},
        {"700-0000001", "HONORARIOS", {}, {}, {}, nullptr, nullptr},
    };
    // All inserts are committed together by u.confirmar() at the end.
    UnidadTrabajo u;
    // A null pointer becomes a null QVariant, so TIPOIRPF and NIF are stored as NULL rather than
    // as empty text.
    for (const Cuenta& c : cuentas)
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, PORCENTAJEIVA, REC_EQUI, PORCENTAJEIRPF, TIPOIRPF, NIF) "
                     "VALUES (:C, :D, :I, :R, :P, :T, :N)",
                     {{"C", c.cuenta}, {"D", c.descripcion}, {"I", c.iva}, {"R", c.rec}, {"P", c.irpf},
                      {"T", c.tipo ? QVariant(c.tipo) : QVariant()}, {"N", c.nif ? QVariant(c.nif) : QVariant()}});
    dm->ejecutar("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION) VALUES (7, 'SERIE B')");
    u.confirmar();
}

// Emits cuentaEditada by hand, as a user's edit would, so the form fills the fields that depend on
// the account.
void cuenta(EditorCuenta* e, const char* c)
{
    e->setCuenta(c);
    emit e->cuentaEditada(e->cuenta());
}

} // namespace

TEST(PartidaIva, ImportesAlAbrirYAlClavear)
{
    BaseDatosPrueba bd;
    plan();
    struct Caso {
        const char* nombre;
        bool irpf;
        const char *cuenta, *importe;
        const char *base, *impuesto, *total;
        bool recargoVisible;
    };
    // Base = amount / rate: 21.00 / 21 % = 100.00; 100.00 / 21 % = 476.19; 11.40 / (10 % + 1.4 %)
    // = 100.00. At 0 % the base is 0.00 and the tax keeps all 35.20. The surcharge field is hidden
    // only for a withholding.
    const Caso casos[] = {
        {"21 %", false, "472-0000021", "21.00", "100.00", "21.00", "121.00", true},
        {"21 % con base redondeada", false, "472-0000021", "100.00", "476.19", "100.00", "576.19", true},
        {"10 % con recargo", false, "472-0000010", "11.40", "100.00", "11.40", "111.40", true},
        {"sin porcentajes", false, "472-0000000", "35.20", "0.00", "35.20", "35.20", true},
        {"retención 7,5 %", true, "475-0000001", "7.50", "100.00", "7.50", "107.50", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TfrmPartidaIva f({.irpf = c.irpf, .cuenta = c.cuenta, .importe = eur(c.importe)});
        EXPECT_EQ(f.edBase()->importe(), eur(c.base));
        EXPECT_EQ(f.edImpuesto()->importe(), eur(c.impuesto));
        EXPECT_EQ(f.iTotal()->importe(), eur(c.total));
        EXPECT_EQ(f.edRec()->isVisibleTo(&f), c.recargoVisible);
    }

    TfrmPartidaIva f({.cuenta = "472-0000021", .importe = eur("21.00")});
    // With no series given, the combo starts on key 1.
    EXPECT_EQ(f.cbSerie()->clave().toInt(), 1); // the first series
    // Keying the total: the base follows it, and so does the tax.
    f.iTotal()->setImporte(eur("242.00"));
    // The signal is emitted by hand, as keying would emit it.
    emit f.iTotal()->importeEditado(f.iTotal()->importe());
    // 242.00 / 1.21 = 200.00 base and 42.00 tax.
    EXPECT_EQ(f.edBase()->importe(), eur("200.00"));
    EXPECT_EQ(f.edImpuesto()->importe(), eur("42.00"));
    EXPECT_EQ(f.iTotal()->importe(), eur("242.00"));
    // Keying the base.
    f.edBase()->setImporte(eur("50.00"));
    emit f.edBase()->importeEditado(f.edBase()->importe());
    // 50.00 × 21 % = 10.50, and the total is 60.50.
    EXPECT_EQ(f.edImpuesto()->importe(), eur("10.50"));
    EXPECT_EQ(f.iTotal()->importe(), eur("60.50"));
    const DatosPartida d = f.resultado();
    // The answer's importe is the tax, not the total.
    EXPECT_EQ(d.importe, eur("10.50"));
    EXPECT_EQ(d.base, eur("50.00"));
    EXPECT_EQ(d.porcentaje, eur("21"));
}

TEST(PartidaIva, CasillasYAceptar)
{
    BaseDatosPrueba bd;
    plan();
    {
        // A stored line written again starts from its number, series and counter-account.
        TfrmPartidaIva f({.cuenta = "472-0000021", .importe = eur("21.00"), .numero = "F-9", .serie = 7, .contrapartida = "400-0000001"});
        EXPECT_EQ(f.edNumero()->text(), "F-9");
        EXPECT_EQ(f.cbSerie()->clave().toInt(), 7);
        EXPECT_EQ(f.edContrapartida()->cuenta(), "400-0000001");
        // Regularising clears number and counter-account and disables them and the base.
        f.chkRegulariza()->setChecked(true);
        EXPECT_EQ(f.edNumero()->text(), "");
        EXPECT_TRUE(f.edContrapartida()->vacia());
        EXPECT_FALSE(f.edContrapartida()->isEnabled());
        EXPECT_FALSE(f.edBase()->isEnabled());
        // Regularisation needs no counter-account.
        f.bAceptar()->click();
        EXPECT_TRUE(f.lAcepta);
        EXPECT_EQ(f.resultado().contrapartida, "-");
        EXPECT_EQ(f.resultado().serie, 7);
    }
    {
        TfrmPartidaIva f({.cuenta = "472-0000021", .importe = eur("21.00")});
        EXPECT_TRUE(f.edContrapartida()->isEnabled());
        {
            // Answers the information box raised by aceptar with mrOk; ultimo() is the last
            // message shown.
            Respuestas r({mrOk});
            f.bAceptar()->click();
            EXPECT_EQ(r.ultimo().texto, "Es necesario rellenar la cuenta de contrapartida");
            EXPECT_EQ(r.ultimo().tipo, mtInformacion);
        }
        EXPECT_FALSE(f.lAcepta);
        // The counter-account field is enabled only while chkContrapartida is clear.
        f.chkContrapartida()->setChecked(true);
        EXPECT_FALSE(f.edContrapartida()->isEnabled());
        f.chkContrapartida()->setChecked(false);
        EXPECT_TRUE(f.edContrapartida()->isEnabled());
        f.edContrapartida()->setCuenta("400-0000001");
        f.edNumero()->setText("  F-10 ");
        f.bAceptar()->click();
        ASSERT_TRUE(f.lAcepta);
        const DatosPartida d = f.resultado();
        // The number is trimmed on accept: "  F-10 " becomes "F-10".
        EXPECT_EQ(d.numero, "F-10");
        EXPECT_EQ(d.contrapartida, "400-0000001");
        EXPECT_EQ(d.importe, eur("21.00"));
        EXPECT_EQ(d.base, eur("100.00"));
        EXPECT_EQ(d.serie, 1);
    }
}

// Through PideDatosPartida as the editor calls it: the answer, the cancelled answer, and the
// withholding account without a percentage, which shows no dialog at all.
TEST(PartidaIva, LoQueContestaAlEditor)
{
    BaseDatosPrueba bd;
    plan();
    bool vista = false;
    // Runs the handler when the dialog appears and sets vista, so each call shows whether a dialog
    // opened at all.
    prueba::alAparecer<TfrmPartidaIva>(
        [](TfrmPartidaIva* f) {
            f->edContrapartida()->setCuenta("430-0000001");
            f->bAceptar()->click();
        },
        &vista);
    DatosPartida d = PideDatosPartida({.irpf = true, .cuenta = "475-0000001", .importe = eur("7.50")});
    EXPECT_TRUE(vista);
    EXPECT_TRUE(d.acepta);
    EXPECT_EQ(d.porcentaje, eur("7.5")); // kept exact, not truncated to 7
    // 7.50 at 7.5 % gives a base of 100.00.
    EXPECT_EQ(d.base, eur("100.00"));

    prueba::alAparecer<TfrmPartidaIva>([](TfrmPartidaIva* f) { f->bCancelar()->click(); }, &vista);
    d = PideDatosPartida({.cuenta = "472-0000021", .importe = eur("30.00")});
    EXPECT_TRUE(vista);
    EXPECT_FALSE(d.acepta);
    // A cancel answers the asked amount, an empty number and counter-account, and series 0, which
    // ConstruirApunte turns into series 1.
    EXPECT_EQ(d.importe, eur("30.00"));
    EXPECT_EQ(d.numero, "");
    EXPECT_EQ(d.contrapartida, "");
    EXPECT_EQ(d.serie, 0);

    prueba::alAparecer<TfrmPartidaIva>([](TfrmPartidaIva* f) { f->bCancelar()->click(); }, &vista, 300);
    // The withholding account at 0 % opens no dialog within the wait, so vista stays false and the
    // amount comes back unaccepted.
    d = PideDatosPartida({.irpf = true, .cuenta = "475-0000009", .importe = eur("15.00")});
    QTest::qWait(400);
    EXPECT_FALSE(vista);
    EXPECT_FALSE(d.acepta);
    EXPECT_EQ(d.importe, eur("15.00"));
}

TEST(AltaFactura, CompraVentaYCambioDeTipo)
{
    BaseDatosPrueba bd;
    plan();
    TfrmAltaDiario editor;
    editor.prepararNuevo();
    // Fails the test if the split ever calls the tax dialog for its lines.
    editor.setPedirPartida([](const PeticionPartida&) -> DatosPartida {
        ADD_FAILURE() << "the split writes its lines without the tax dialog";
        return {};
    });
    {
        TfrmAltaFactura f(&editor);
        EXPECT_EQ(f.lbCuentaHaber()->text(), "Proveedor");
        cuenta(f.edCuentaHaber(), "400-0000001");
        EXPECT_EQ(f.edNombre()->text(), "PAPELERIA LEGAL, S.L.");
        EXPECT_EQ(f.edNif()->text(), "B22222222");
        cuenta(f.edCuentaDebe(), "629-0000001");
        EXPECT_EQ(f.edConcepto()->text(), "OTROS SERVICIOS");
        // 472-0000010 fills VAT 10 and surcharge 1.4 from the chart.
        cuenta(f.edCuentaIva(), "472-0000010");
        EXPECT_EQ(f.edIva()->importe(), eur("10"));
        EXPECT_EQ(f.edRec()->importe(), eur("1.4"));
        f.iTotal()->setImporte(eur("111.40"));
        emit f.iTotal()->importeEditado(f.iTotal()->importe());
        // 111.40 / 1.114 = 100.00 base, then 10.00 VAT and 1.40 surcharge.
        EXPECT_EQ(f.oBase()->importe(), eur("100.00"));
        EXPECT_EQ(f.edImpuesto()->importe(), eur("10.00"));
        EXPECT_EQ(f.edRecargo()->importe(), eur("1.40"));
        EXPECT_EQ(f.oTotal()->importe(), eur("111.40"));
        // Switching to a sale clears everything typed.
        f.chkVenta()->setChecked(true);
        EXPECT_EQ(f.lbCuentaHaber()->text(), "Cta.Cliente");
        EXPECT_EQ(f.lbCuentaDebe()->text(), "Cta.Haber");
        // Each account field must be empty after the switch to a sale.
        for (EditorCuenta* e : {f.edCuentaHaber(), f.edCuentaDebe(), f.edCuentaIva(), f.edCuentaIrpf()}) EXPECT_TRUE(e->vacia());
        EXPECT_EQ(f.edNombre()->text(), "");
        EXPECT_EQ(f.oBase()->importe(), Currency());
        EXPECT_EQ(f.iTotal()->importe(), Currency());
        EXPECT_EQ(f.edIva()->importe(), Currency());

        // A sale keyed by its base, with VAT and a 7.5 % withholding.
        cuenta(f.edCuentaHaber(), "430-0000001");
        cuenta(f.edCuentaDebe(), "700-0000001");
        cuenta(f.edCuentaIva(), "477-0000021");
        cuenta(f.edCuentaIrpf(), "475-0000001");
        EXPECT_EQ(f.edDebida()->text(), "Profesionales");
        f.oBase()->setImporte(eur("1000.00"));
        emit f.oBase()->importeEditado(f.oBase()->importe());
        // Base 1000.00: VAT 21 % = 210.00 and withholding 7.5 % = 75.00, so the total is 1000 +
        // 210 − 75 = 1135.00.
        EXPECT_EQ(f.oIrpf()->importe(), eur("75.00"));
        EXPECT_EQ(f.oTotal()->importe(), eur("1135.00"));
        EXPECT_EQ(f.iTotal()->importe(), eur("1135.00"));
        f.edNumero()->setText("2024/15");
        f.edDoc()->setText("Honorarios enero");
        f.bAceptar()->click();
        EXPECT_TRUE(f.lAcepta);
    }
    // Reads every row so that filasLeidas counts all four lines.
    editor.qryDatos->leerTodo();
    ASSERT_EQ(editor.qryDatos->filasLeidas(), 4);
    struct Esperada {
        const char* cuenta;
        bool alDebe;
        const char* importe;
    };
    // Debits are 1135 + 75 = 1210 and credits are 210 + 1000 = 1210, which the final balance check
    // relies on.
    const Esperada lineas[] = {{"430-0000001", true, "1135.00"}, {"477-0000021", false, "210.00"},
                               {"475-0000001", true, "75.00"}, {"700-0000001", false, "1000.00"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Esperada& e = lineas[i];
        EXPECT_EQ(editor.qryDatos->valorEn(i, e.alDebe ? "CUENTA_DEBE" : "CUENTA_HABER").toString(), e.cuenta);
        EXPECT_EQ(editor.qryDatos->valorEn(i, e.alDebe ? "IMPORTE_DEBE" : "IMPORTE_HABER").value<Currency>(), eur(e.importe));
        EXPECT_EQ(editor.qryDatos->valorEn(i, "ULT_FACTURA").toString(), "2024/15");
        EXPECT_EQ(editor.qryDatos->valorEn(i, "COMENTARIOS").toString(), "Honorarios enero");
        EXPECT_EQ(editor.qryDatos->valorEn(i, "ASIENTO").toInt(), editor.asiento());
    }
    EXPECT_EQ(editor.qryDatos->valorEn(1, "TIPO").toString(), "V");
    // The withholding line keeps its 7.5 % in PORCENTAJE_IVA.
    EXPECT_EQ(editor.qryDatos->valorEn(2, "PORCENTAJE_IVA").value<Currency>(), eur("7.5"));
    EXPECT_EQ(editor.totalDebe(), editor.totalHaber());
}

TEST(AltaFactura, SinCuentasNoEscribeNada)
{
    BaseDatosPrueba bd;
    plan();
    TfrmAltaDiario editor;
    editor.prepararNuevo();
    TfrmAltaFactura f(&editor);
    struct Caso {
        const char* nombre;
        const char *parte, *gasto;
        QWidget* foco;
    };
    // The party account is checked first, so it takes focus whenever it is missing.
    const Caso casos[] = {{"sin ninguna", "-", "-", f.edCuentaHaber()},
                          {"sin proveedor", "-", "629-0000001", f.edCuentaHaber()},
                          {"sin gasto", "400-0000001", "-", f.edCuentaDebe()}};
    // The form is shown and made active so QApplication::focusWidget can report its field.
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cuenta(f.edCuentaHaber(), c.parte);
        cuenta(f.edCuentaDebe(), c.gasto);
        Respuestas r({mrOk});
        f.bAceptar()->click();
        EXPECT_EQ(r.ultimo().texto, "Debe indicar la cuenta contable");
        EXPECT_EQ(QApplication::focusWidget(), c.foco);
        EXPECT_FALSE(f.lAcepta);
    }
    // None of the three rejected attempts leaves a pending row in the editor.
    EXPECT_EQ(editor.qryDatos->cambiosPendientes(), 0);
}
