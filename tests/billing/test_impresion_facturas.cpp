// Printing an invoice on each of its four models, and the two invoice listings with their
// filters, read back from the PDF the reports write and checked against the database.
#include "billing/facturas_prueba.h"
#include "support/modales.h"
#include "support/respuestas.h"

#include "billing/facturasemitidas.h"
#include "billing/impresionfacturas.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/report/informes.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace prueba;

namespace {

// Runs an external tool and returns its standard output as UTF-8. If the tool cannot start, runs
// past 60 seconds or exits non-zero, the result is "FALLO: " plus its standard error instead, so
// the expected words are missing from the text and the failing assertion prints why.
QString programa(const QString& prog, const QStringList& args)
{
    QProcess p;
    p.start(prog, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("FALLO: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a solid dark blue picture of w×h pixels as BMP bytes in memory. SetUp stores it as the
// company logo, so every printed report has one picture to count.
QByteArray bmp(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return b;
}

// Runs one statement with named parameters inside its own UnidadTrabajo. confirmar is reached only
// if the statement returns, so each helper call below stands or fails on its own.
void ejecutar(const QString& sql, const QVariantMap& p = {})
{
    UnidadTrabajo u;
    dm->ejecutar(sql, p);
    u.confirmar();
}

// Takes a new key from nuevoCodigo("CODEXPEDIENTE") and writes an open case file of 2024 with the
// given number. The returned key is what entrada and factura store in CODEXPEDIENTE.
int expediente(int numero)
{
    UnidadTrabajo u;
    const int c = dm->nuevoCodigo("CODEXPEDIENTE");
    dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS) VALUES (:C, :N, 2024, 'N', 'N')", {{"C", c}, {"N", numero}});
    u.confirmar();
    return c;
}

// One billable entry carrying an invoice's key.
void entrada(int codigo, const QVariant& expediente, const char* tipo, const char* descripcion, const char* importe)
{
    // Static, so the counter is shared by every call in the test program, tests included: keys
    // start at 101 and never repeat within a run.
    static int siguiente = 100;
    // Only the type "PROVISION" puts the amount in ENTRADA with SALIDA zero. Every other type puts
    // it in SALIDA, so a "200" provision gives ENTRADA 200 and SALIDA 0, while a "50" expense
    // gives ENTRADA 0 and SALIDA 50.
    const bool provision = QByteArray(tipo) == "PROVISION";
    // Provisions and outlays are posted as they are written: they carry their accounts.
    ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODEXPEDIENTE, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
             "CODRECAUDACION, FECHA, CONTRAPARTIDA, CUENTA_PROVISION) "
             "VALUES (:K, :E, :T, :D, :EN, :SA, 'S', 'S', :C, :F, '570-0000001', '430-0000010')",
             {{"K", ++siguiente},
              {"E", expediente},
              {"T", QString::fromLatin1(tipo)},
              {"D", QString::fromUtf8(descripcion)},
              {"EN", provision ? dinero(importe) : dinero("0")},
              {"SA", provision ? dinero("0") : dinero(importe)},
              {"C", codigo},
              {"F", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
}

// An invoice (or pro-forma) of 837.00: fees 1000 with a 10 % discount, expenses 50, outlays
// 30, VAT 21 %, withholding 15 %, provisions 200 deducted.
void factura(const char* tabla, int codigo, const QVariant& expediente, int iguala, const char* numero)
{
    // The same row goes into VOLUNTA or PRE_VOLUNTA. The totals hold together: 1000 minus 10 % is
    // 900, plus 50 expenses gives a base of 950. VAT is 21 % of 950 = 199.5 and withholding is 15
    // % = 142.5, so 950 + 199.5 − 142.5 + 30 − 200 = 837.
    ejecutar(QStringLiteral("INSERT INTO %1 (CODRECAUDACION, CODEXPEDIENTE, CODCLIENTE, CLIENTE_APEYNOM, CLIENTE_NIF, ULTFACTURA, "
                            "CODSERIE, FECHAEMISION, EUROHONORARIOS, DESCUENTO, EURODESCUENTO, EUROGASTOS, EUROSUPLIDOS, "
                            "EUROIVA, EUROIRPF, EUROPROVISIONES, EUROTOTAL, PORCENTAJEIVA, PORCENTAJEIRPF, CODIGUALA, "
                            "AEUROIMPORTE) VALUES (:C, :E, 10, 'GARCÍA LÓPEZ, ANA', '12345678Z', :N, 2, :F, 1000, 10, 10, 50, "
                            "30, 199.5, 142.5, 200, 837, 21, 15, :I, 0)")
                 .arg(QLatin1String(tabla)),
             {{"C", codigo}, {"E", expediente}, {"N", QString::fromLatin1(numero)}, {"F", QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
              {"I", iguala}});
}

// Each test gets a fresh BaseDatosPrueba and its own temporary directory for the PDF. SetUp seeds
// the billing data, opens 2024 and gives the company the name and logo that every report prints.
class Impresion : public ::testing::Test {
protected:
    void SetUp() override
    {
        sembrarFacturacion();
        abrirEjercicio(2024); // the year of the entries, posted as they are written
        ejecutar("UPDATE EMPRESA SET NOMBRE = 'Despacho Muñoz Abogados', CIF = 'B12345678', LOGO = :L", {{"L", bmp(60, 30)}});
    }
    // The report of one model as text, and the number of pictures it holds.
    std::pair<QString, int> imprimir(const QString& fichero, const informe::FuentesInforme& fuentes)
    {
        // Every call writes the same informe.pdf over the previous one, so the text read back is
        // always that of this call's report.
        const QString ruta = dir.filePath(QStringLiteral("informe.pdf"));
        QString error;
        if (!ExportarInformePdf(fichero, fuentes, ruta, &error)) return {QStringLiteral("FALLO: ") + error, 0};
        // pdfimages -list prints two header lines and then one line per picture, hence the minus
        // 2: a report holding only the logo lists 3 lines and gives 1. If the tool fails, the
        // count comes from the lines of its error text instead.
        const int imagenes = int(programa("pdfimages", {"-list", ruta}).split('\n', Qt::SkipEmptyParts).size()) - 2;
        // -layout keeps each label on the same line as its amount, which the pattern "Honorarios
        // +1\.000,00" relies on. "-" sends the text to standard output.
        return {programa("pdftotext", {"-layout", ruta, "-"}), imagenes};
    }
    BaseDatosPrueba bd;
    QTemporaryDir dir;
};

} // namespace

// The report of each model.
TEST(ModeloFactura, Ficheros)
{
    // The proforma flag adds "P" and the discount flag adds "Des" to the base name, in that order.
    EXPECT_EQ(FicheroModeloFactura(false, false), "factura.fr3");
    EXPECT_EQ(FicheroModeloFactura(false, true), "facturaDes.fr3");
    EXPECT_EQ(FicheroModeloFactura(true, false), "facturaP.fr3");
    EXPECT_EQ(FicheroModeloFactura(true, true), "facturaPDes.fr3");
}

// Each model prints its own entries and the totals, with the office's name and logo: a
// case-file invoice only the entries of its case file, a retainer invoice (no case file) its
// own lines; every model prints the discount whenever the invoice has one (fees 1,000.00, the
// discount -100.00, then the base), and the model without discount prints none for an invoice
// without it.
TEST_F(Impresion, CuatroModelos)
{
    // The invoices belong to the first case file. The second carries a fee line that shares their
    // invoice key but must never be printed on them.
    const int propio = expediente(1), ajeno = expediente(2);
    factura("VOLUNTA", 900, propio, 0, "0000000007");
    factura("PRE_VOLUNTA", 901, propio, 0, "0000000003");
    // Invoice 902 has no case file and retainer key 5, so its lines can only be reached through
    // its own invoice key.
    factura("VOLUNTA", 902, QVariant(), 5, "0000000008");
    // The retainer's invoice has no discount: fees of 900 give the same base.
    ejecutar("UPDATE VOLUNTA SET EUROHONORARIOS = 900, DESCUENTO = 0, EURODESCUENTO = 0 WHERE CODRECAUDACION = 902");
    // The invoice and the pro-forma each get the same four entries in their own case file, plus
    // one fee of 999 in the other case file under their key.
    for (int codigo : {900, 901}) {
        entrada(codigo, propio, "HONORARIOS", "Demanda de juicio verbal", "1000");
        entrada(codigo, propio, "GASTO", "Tasas judiciales", "50");
        entrada(codigo, propio, "SUPLIDO", "Notaría", "30");
        entrada(codigo, propio, "PROVISION", "Provisión de fondos", "200");
        entrada(codigo, ajeno, "HONORARIOS", "Asunto de otro expediente", "999");
    }
    entrada(902, QVariant(), "HONORARIOS", "Iguala mensual de marzo", "1000");

    // proforma and descuento choose the model file, while conDescuento describes the data. That is
    // why retainer 902, which has no discount, is printed only on the model without discount.
    struct Caso {
        int codigo;
        bool proforma, descuento;
        const char* titulo;
        const char* numero;
        bool conDescuento; // the invoice has a discount
    };
    for (const Caso& c : {Caso{900, false, false, "FACTURA", "R-0000000007", true},
                          Caso{900, false, true, "FACTURA", "R-0000000007", true},
                          Caso{901, true, false, "FACTURA PROFORMA", "R-0000000003", true},
                          Caso{901, true, true, "FACTURA PROFORMA", "R-0000000003", true},
                          Caso{902, false, false, "FACTURA", "R-0000000008", false}}) {
        // Tags every failure in the loop with key, proforma and discount flags, since five cases
        // share the same assertions.
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.codigo).arg(c.proforma).arg(c.descuento).toStdString());
        const auto [texto, imagenes] = imprimir(FicheroModeloFactura(c.proforma, c.descuento), FuentesFactura(c.codigo, c.proforma));
        EXPECT_TRUE(texto.contains(QString::fromLatin1(c.titulo))) << texto.toStdString();
        EXPECT_EQ(texto.contains("FACTURA PROFORMA"), c.proforma);
        EXPECT_TRUE(texto.contains("Despacho Muñoz Abogados"));
        EXPECT_TRUE(texto.contains(QString::fromLatin1(c.numero)));
        EXPECT_TRUE(texto.contains("GARCÍA LÓPEZ, ANA"));
        // Exactly one picture: the logo stored in SetUp.
        EXPECT_EQ(imagenes, 1);
        // The text uses Spanish number format, with a comma for decimals and a dot for thousands,
        // as in "1.000,00".
        EXPECT_TRUE(texto.contains("837,00"));
        EXPECT_TRUE(texto.contains("950,00")); // taxable base: 1000 - 100 + 50
        EXPECT_TRUE(texto.contains("199,50"));
        // Withholding is printed as a deduction, so it carries a minus sign.
        EXPECT_TRUE(texto.contains("-142,50"));
        EXPECT_EQ(texto.contains("Descuento (10,00 %)"), c.conDescuento);
        // The discount amount is 10 % of 1000. For 902 neither the label nor this amount may
        // appear.
        EXPECT_EQ(texto.contains("-100,00"), c.conDescuento);
        // The fees as billed, before the discount.
        EXPECT_TRUE(texto.contains(QRegularExpression(c.conDescuento ? "Honorarios +1\\.000,00" : "Honorarios +900,00")))
            << texto.toStdString();
        // The 999 fee carries invoice key 900 or 901, so this checks that a case-file invoice also
        // filters its entries by case file.
        EXPECT_FALSE(texto.contains("Asunto de otro expediente"));
        if (c.codigo == 902) {
            EXPECT_TRUE(texto.contains("Iguala mensual de marzo"));
        } else {
            // "1.000,00" is the fee entry's own amount, printed among the lines.
            for (const char* linea : {"Demanda de juicio verbal", "Tasas judiciales", "Notaría", "Provisión de fondos", "1.000,00"})
                EXPECT_TRUE(texto.contains(QString::fromUtf8(linea))) << linea;
        }
    }
}

// "Impresión de Facturas" names the pro-forma models and prints the chosen one; it stays open.
TEST_F(Impresion, DialogoDelModelo)
{
    factura("PRE_VOLUNTA", 901, expediente(1), 0, "0000000003");
    entrada(901, QVariant(), "HONORARIOS", "Minuta", "1000");
    QString textos, titulo;
    bool seguiaAbierto = false;
    // The handler is registered before ImprimeFactura, which opens the dialog. Inside it, the
    // preview's handler is registered before the click that opens the preview.
    alAparecer<TfrmImprimirFactura>([&](TfrmImprimirFactura* f) {
        textos = f->findChild<QRadioButton*>("F1")->text() + " / " + f->findChild<QRadioButton*>("F2")->text();
        f->findChild<QRadioButton*>("F2")->setChecked(true);
        alAparecer<TfrmImprimir>([&](TfrmImprimir* p) {
            titulo = p->documento().titulo;
            p->close();
        });
        f->findChild<QPushButton*>("btnImprimir")->click();
        // Read after the click returns, once the preview has been closed, to check that printing
        // leaves the model dialog up.
        seguiaAbierto = f->isVisible();
        // Closing the dialog is what lets ImprimeFactura return to the assertions below.
        f->reject();
    });
    ImprimeFactura(901, true);
    EXPECT_EQ(textos, "Modelo proforma sin descuento / Modelo proforma con descuento");
    EXPECT_EQ(titulo, "Factura proforma");
    EXPECT_TRUE(seguiaAbierto);
}

namespace {

// Issued invoices of the listing tests: number, series, date, client, total, collected.
void facturasDelListado()
{
    // Each invoice has a total of 100. Collected 100 counts as paid, 0 and 50 as pending, and 120
    // is over-paid.
    struct F {
        const char* numero;
        int serie;
        QDate fecha;
        const char* cliente;
        const char* cobrado;
    };
    // Five invoices in series 1 dated on the 10th of January to May, and one in series 2 dated 1
    // February.
    const F fs[] = {
        {"1", 1, {2024, 1, 10}, "O'BRIEN, PATRICK", "100"},    {"2", 1, {2024, 2, 10}, "Álvarez Díaz, Eva", "0"},
        {"3", 1, {2024, 3, 10}, "garcía pérez, luis", "50"},   {"4", 1, {2024, 4, 10}, "GARCÍA LÓPEZ, ANA", "100"},
        {"5", 1, {2024, 5, 10}, "ZAPATA RUIZ, JUAN", "120"},   {"6", 2, {2024, 2, 1}, "GARCÍA LÓPEZ, ANA", "0"},
    };
    for (const F& f : fs) {
        FacturaPrueba p;
        p.numero = QString::fromLatin1(f.numero);
        p.serie = f.serie;
        p.emision = f.fecha;
        p.cliente = QString::fromUtf8(f.cliente);
        p.total = "100";
        p.cobrado = f.cobrado;
        nuevaFactura(p);
    }
}

// Runs the listing's statement with its parameters and collects one field of every row, trimmed,
// in row order. The expected lists below compare that order too.
QStringList numeros(const ConsultaListado& c, const char* campo = "ULTFACTURA")
{
    fb::Sentencia s(dm->datos, dm->transacion, c.sql);
    s.setParams(c.parametros);
    s.ejecutar();
    QStringList r;
    while (s.siguiente()) r << s.valor(QString::fromLatin1(campo)).toString().trimmed();
    return r;
}

} // namespace

// The issued-invoice listing as a table of filters, its rows checked against the database.
TEST_F(Impresion, ListadoDeFacturasEmitidas)
{
    facturasDelListado();
    struct Caso {
        const char* nombre;
        QDate desde, hasta;
        int serie;
        const char* clienteDesde;
        const char* clienteHasta;
        EstadoFacturas estado;
        QStringList esperadas;
    };
    // Short name for the "every state" filter that most cases use.
    const auto T = EstadoFacturas::Todas;
    // Worked case "A" to "G" gives 2, 3 and 4. Álvarez counts as an A and the lower-case garcía as
    // a G, and the G names pass even though they run past plain "G". O'BRIEN and ZAPATA fall
    // outside the range.
    const Caso casos[] = {
        {"everything of series 1", {}, {}, 1, "", "", T, {"1", "2", "3", "4", "5"}},
        {"dates, both days included", {2024, 2, 10}, {2024, 3, 10}, 1, "", "", T, {"2", "3"}},
        {"series 2", {}, {}, 2, "", "", T, {"6"}},
        {"a name with an apostrophe, typed in lower case", {}, {}, 1, "o'brien", "o'brien", T, {"1"}},
        {"one name in both boxes: every name beginning with it", {}, {}, 1, "García", "GARCIA", T, {"3", "4"}},
        {"A to G: accented and lower-case names inside, the G names too", {}, {}, 1, "A", "G", T, {"2", "3", "4"}},
        {"only an upper name", {}, {}, 1, "", "álvarez", T, {"2"}},
        {"only a lower name", {}, {}, 1, "H", "", T, {"1", "5"}},
        {"paid to the cent", {}, {}, 1, "", "", EstadoFacturas::Pagadas, {"1", "4"}},
        {"pending; the overpaid one in neither", {}, {}, 1, "", "", EstadoFacturas::Pendientes, {"2", "3"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FiltroFacturasEmitidas f;
        f.desde = c.desde;
        f.hasta = c.hasta;
        f.serie = c.serie;
        f.clienteDesde = QString::fromUtf8(c.clienteDesde);
        f.clienteHasta = QString::fromUtf8(c.clienteHasta);
        f.estado = c.estado;
        const ConsultaListado consulta = ConsultaFacturasEmitidas(f, QDate(2024, 6, 1));
        // Compared as ordered lists, so a row in the wrong order fails as much as a missing one.
        EXPECT_EQ(numeros(consulta), c.esperadas);
    }
    // Ñ is a letter of its own, after N: a range of N names leaves out the Ñ ones, and the other
    // way round.
    dm->ejecutar(QStringLiteral("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION, PREFIJO) VALUES (3, 'NOMBRES', 'N-')"));
    // Series 3 holds only these two invoices, so the ranges below see nothing but an N name and an
    // Ñ name.
    for (const auto& [numero, cliente] : {std::pair{"10", "NUÑO ROJAS, LUIS"}, std::pair{"11", "ÑANDÚ, SL"}}) {
        FacturaPrueba p;
        p.numero = QString::fromLatin1(numero);
        p.serie = 3;
        p.emision = QDate(2024, 4, 1);
        p.cliente = QString::fromUtf8(cliente);
        p.total = "100";
        p.cobrado = "0";
        nuevaFactura(p);
    }
    // "N".."N" takes NUÑO but not ÑANDÚ, and "ñ".."Ñ" only ÑANDÚ. "A".."nuñ" reaches NUÑO, and
    // "NZ" with no upper bound takes ÑANDÚ, since Ñ comes after every N name.
    for (const auto& [desde, hasta, esperadas] :
         {std::tuple{"N", "N", QStringList{"10"}}, std::tuple{"ñ", "Ñ", QStringList{"11"}}, std::tuple{"A", "nuñ", QStringList{"10"}},
          std::tuple{"NZ", "", QStringList{"11"}}}) {
        SCOPED_TRACE(std::string(desde) + ".." + hasta);
        FiltroFacturasEmitidas f;
        f.serie = 3;
        f.clienteDesde = QString::fromUtf8(desde);
        f.clienteHasta = QString::fromUtf8(hasta);
        EXPECT_EQ(numeros(ConsultaFacturasEmitidas(f, QDate(2024, 6, 1))), esperadas);
    }
    // Negative totals (a credit invoice, one of provisions only): unpaid is pending, given back
    // in full is paid, given back beyond its total is in neither.
    for (const auto& [numero, cobrado] : {std::pair{"7", "0"}, std::pair{"8", "-200"}, std::pair{"9", "-250"}}) {
        FacturaPrueba p;
        p.numero = QString::fromLatin1(numero);
        p.serie = 2;
        p.emision = QDate(2024, 4, 1);
        p.total = "-200";
        p.cobrado = cobrado;
        nuevaFactura(p);
    }
    // Invoice 6 from facturasDelListado, with 0 of 100 collected, is also pending in series 2.
    // Invoice 9, given back 250 of 200, shows up only under Todas.
    for (const auto& [estado, esperadas] : {std::pair{EstadoFacturas::Pendientes, QStringList{"6", "7"}},
                                            std::pair{EstadoFacturas::Pagadas, QStringList{"8"}},
                                            std::pair{EstadoFacturas::Todas, QStringList{"6", "7", "8", "9"}}}) {
        FiltroFacturasEmitidas f;
        f.serie = 2;
        f.estado = estado;
        EXPECT_EQ(numeros(ConsultaFacturasEmitidas(f, QDate(2024, 6, 1))), esperadas);
    }

    // Nothing typed by the user is part of the statement.
    FiltroFacturasEmitidas f;
    // Both bounds hold a quote and a second statement. The statement text must not contain it, and
    // since no client name begins with it, no row comes back.
    f.clienteDesde = f.clienteHasta = QStringLiteral("O'Brien'); DELETE FROM VOLUNTA; --");
    f.serie = 1;
    EXPECT_FALSE(ConsultaFacturasEmitidas(f).sql.contains("O'Brien"));
    EXPECT_EQ(numeros(ConsultaFacturasEmitidas(f)), QStringList{});

    // Series 1 without other bounds, so the printed listing holds the five invoices checked in the
    // first case.
    FiltroFacturasEmitidas todas;
    todas.serie = 1;
    informe::FuentesInforme fuentes;
    const ConsultaListado c = ConsultaFacturasEmitidas(todas);
    // The query and its parameters go to the report exactly as built, so the printed rows are the
    // ones numeros checks.
    fuentes.registrarConsulta("fsFacturasEmitidas", c.sql, c.parametros);
    fuentes.registrarEmpresa("fsEmpresaX");
    const auto [texto, imagenes] = imprimir("facturas.fr3", fuentes);
    EXPECT_TRUE(texto.contains("LISTADO DE FACTURAS EMITIDAS")) << texto.toStdString();
    // "500,00" is the sum of the five series 1 totals of 100.
    for (const char* n : {"O'BRIEN, PATRICK", "Álvarez Díaz, Eva", "ZAPATA RUIZ, JUAN", "500,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(n))) << n;
    EXPECT_EQ(imagenes, 1);
}

// The collections listing: one row per collection between the payment dates, of the series.
TEST_F(Impresion, ListadoDeFacturasCobradas)
{
    // Both invoices share number 0000000001 in different series, so the listing must tell them
    // apart by series, not by number.
    const int una = nuevaFactura({.numero = "0000000001", .emision = QDate(2024, 1, 10), .total = "100"});
    FacturaPrueba otra;
    otra.numero = "0000000001";
    otra.serie = 2;
    const int deOtraSerie = nuevaFactura(otra);
    // Collections are stamped at 17:30. A range ending on 1 March must still include a collection
    // made later that day, as the second check shows.
    auto cobro = [](int codigo, QDate fecha, const char* importe) {
        ejecutar("INSERT INTO COBRO_BASE (CODIGO, CODRECAUDACION, FECHACOBRO, EUROIMPORTE) VALUES (GEN_ID(GEN_COBRO_BASE, 1), :C, :F, :I)",
                 {{"C", codigo}, {"F", QDateTime(fecha, QTime(17, 30))}, {"I", dinero(importe)}});
    };
    cobro(una, {2024, 2, 1}, "40");
    cobro(una, {2024, 3, 1}, "60");
    cobro(deOtraSerie, {2024, 2, 1}, "5");
    // One row per collection, not per invoice: 40 and 60 of the same invoice. The 5 of series 2 is
    // left out.
    EXPECT_EQ(numeros(ConsultaFacturasCobradas({}, {}, 1), "IMPORTEPAGADO"), (QStringList{"40", "60"}));
    EXPECT_EQ(numeros(ConsultaFacturasCobradas({2024, 3, 1}, {2024, 3, 1}, 1), "IMPORTEPAGADO"), QStringList{"60"});
    // Only an upper date is given, and series 2 holds just the 5 collected on 1 February.
    EXPECT_EQ(numeros(ConsultaFacturasCobradas({}, {2024, 2, 29}, 2), "IMPORTEPAGADO"), QStringList{"5"});

    informe::FuentesInforme fuentes;
    const ConsultaListado c = ConsultaFacturasCobradas({}, {}, 1);
    fuentes.registrarConsulta("fsFacturasCobradas", c.sql, c.parametros);
    fuentes.registrarEmpresa("fsEmpresaCobrada");
    const auto [texto, imagenes] = imprimir("facturascobradas.fr3", fuentes);
    EXPECT_TRUE(texto.contains("LISTADO DE FACTURAS COBRADAS")) << texto.toStdString();
    // Dates print as day/month/year.
    EXPECT_TRUE(texto.contains("01/02/2024") && texto.contains("01/03/2024"));
    // The total of the two collections, 40 + 60.
    EXPECT_TRUE(texto.contains("100,00 €"));
}

// The listing dialogs: reversed dates are refused, an empty result says so, and the series
// list starts on the first series.
TEST_F(Impresion, DialogosDeListados)
{
    // Reversed dates are refused, equal dates pass, and an empty start date counts as no lower
    // bound.
    EXPECT_EQ(ComprobarFechasListado({2024, 3, 2}, {2024, 3, 1}), "La fecha incio debe ser menor o igual que la fecha hasta");
    EXPECT_EQ(ComprobarFechasListado({2024, 3, 1}, {2024, 3, 1}), "");
    EXPECT_EQ(ComprobarFechasListado({}, {2024, 3, 1}), "");

    // The two queued answers reply to the two messages the dialog shows, in order. r records each
    // text and type.
    Respuestas r({mrOk, mrOk});
    alAparecer<TfrmListadoFacturas>([](TfrmListadoFacturas* f) {
        EXPECT_EQ(f->filtro().serie.toInt(), 1);
        EXPECT_EQ(f->filtro().estado, EstadoFacturas::Todas);
        // The first click, with the start after the end, gives the date message. After the start
        // is moved back, the second click finds no invoices and gives the empty-result message.
        f->findChild<EditorFecha*>("edDesde")->setFecha({2024, 3, 2});
        f->findChild<EditorFecha*>("edHasta")->setFecha({2024, 3, 1});
        f->findChild<QPushButton*>("btnImprimir")->click();
        f->findChild<EditorFecha*>("edDesde")->setFecha({2024, 3, 1});
        f->findChild<QPushButton*>("btnImprimir")->click();
        f->reject();
    });
    ListadoFacturasEmitidas();
    EXPECT_EQ(r.textos(), (QStringList{"La fecha incio debe ser menor o igual que la fecha hasta", "No existen registros para esta consulta."}));
    EXPECT_EQ(r.mostrados().value(1).tipo, int(mtConfirmacion));

    nuevaFactura({.numero = "0000000001", .emision = QDate(2024, 1, 10)});
    // Inserts one collection for each VOLUNTA row (here only the invoice just created), so the
    // collections listing has a row and opens the preview.
    ejecutar("INSERT INTO COBRO_BASE (CODIGO, CODRECAUDACION, FECHACOBRO, EUROIMPORTE) "
             "SELECT GEN_ID(GEN_COBRO_BASE, 1), CODRECAUDACION, '2024-02-01', 10 FROM VOLUNTA");
    bool vista = false;
    alAparecer<TfrmListadoRecibosFecha>([&vista](TfrmListadoRecibosFecha* f) {
        // vista is handed to alAparecer and checked after the call, to show that the preview was
        // actually opened.
        alAparecer<TfrmImprimir>([](TfrmImprimir* p) { p->close(); }, &vista);
        f->findChild<QPushButton*>("btnImprimir")->click();
        f->reject();
    });
    ListadoFacturasCobradas();
    EXPECT_TRUE(vista);
}
