// The books and the trial balance over a journal built here: each book's lines and totals
// against what this test works out on its own from the same lines, to the cent; the dialogs'
// presets, and every report printed through its template.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"

#include "accounting/balance.h"
#include "accounting/libros.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <functional>
#include <ostream>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

// Lets GoogleTest print QString values in failure messages as quoted text, so a mismatched title
// or account code shows as readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Parses a decimal amount such as "1210.00" into Currency, so every expected sum is exact to the
// cent rather than a double.
Currency eur(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

// One chart-of-accounts row; a null nif or tipoIrpf reaches the database as NULL through texto.
struct Cuenta {
    const char* cuenta;
    const char* descripcion;
    const char* nif;
    const char* tipoIrpf;
};
// Only 475 and 473 carry a withholding kind, so only their lines can enter an Irpf book; 561
// shares the client's tax identifier.
const Cuenta kPlan[] = {
    {"400-0000001", "PAPELERIA LEGAL, S.L.", "B22222222", nullptr},
    {"430-0000001", "CLIENTE UNO", "11111111H", nullptr},
    {"472-0000021", "H.P. IVA SOPORTADO", nullptr, nullptr},
    {"475-0000001", "RETENCIONES PROFESIONALES", nullptr, "Profesionales"},
    {"473-0000001", "RETENCIONES VENTAS", nullptr, "Ventas"},
    {"477-0000021", "H.P. IVA REPERCUTIDO", nullptr, nullptr},
    {"561-0000001", "PROVISIÓN CLIENTE UNO", "11111111H", nullptr},
    {"570-0000001", "CAJA", nullptr, nullptr},
    {"572-0000001", "BANCO", nullptr, nullptr},
    {"600-0000001", "COMPRAS", nullptr, nullptr},
    {"629-0000001", "OTROS SERVICIOS", nullptr, nullptr},
    {"700-0000001", "HONORARIOS", nullptr, nullptr},
    {"705-0000001", "PRESTACIONES", nullptr, nullptr},
};

// One journal line; 430-0000099 and 400-0000099 are accounts billing posts to before they are in
// the chart.
struct Linea {
    int asiento;
    QDateTime fecha;
    // CODUSUARIO of the line: 5 is the user cargar inserts, 0 for the rest.
    int usuario;
    // CODSERIE; series 2 is inserted by cargar, and series 1 is used without being added there.
    int serie;
    const char* debe; // null: a credit line on `haber`
    const char* haber;
    // Amount as text, put on the debit or the credit column depending on which account is set.
    const char* importe;
    const char* contrapartida;
    // TIPO column: "V" and "C" are picked by the Iva books, "P" by provisions and "S" by outlays.
    const char* tipo;
    const char* factura;
    const char* expediente;
    // Taxable base; when set, cargar also stores a 21 percent VAT rate, otherwise 0.
    const char* base;
};

// Defaults to 2024 at midnight; only asientos 8 and 10 give an hour.
QDateTime dia(int m, int d, int h = 0, int min = 0, int a = 2024) { return QDateTime(QDate(a, m, d), QTime(h, min)); }

// Entry i gets CODIGO 100 + i, so the first line is 100 and the last 129; each asiento's debits
// equal its credits.
const QList<Linea> kDiario = {
    // A sale to a client of the chart.
    {1, dia(1, 10), 0, 1, "430-0000001", nullptr, "1210.00", nullptr, nullptr, "F-001", nullptr, nullptr},
    {1, dia(1, 10), 0, 1, nullptr, "700-0000001", "1000.00", "430-0000001", nullptr, "F-001", nullptr, nullptr},
    {1, dia(1, 10), 0, 1, nullptr, "477-0000021", "210.00", "430-0000001", "V", "F-001", nullptr, "1000.00"},
    // A sale with withholding to a client billing created (not in the chart), another user and series.
    {2, dia(2, 15), 5, 2, "430-0000099", nullptr, "1060.00", nullptr, nullptr, "F-002", nullptr, nullptr},
    {2, dia(2, 15), 5, 2, "473-0000001", nullptr, "150.00", "430-0000099", nullptr, "F-002", nullptr, "1000.00"},
    {2, dia(2, 15), 5, 2, nullptr, "705-0000001", "1000.00", "430-0000099", nullptr, "F-002", nullptr, nullptr},
    {2, dia(2, 15), 5, 2, nullptr, "477-0000021", "210.00", "430-0000099", "V", "F-002", nullptr, "1000.00"},
    // A professional's invoice with withholding.
    {3, dia(3, 1), 0, 1, "629-0000001", nullptr, "500.00", "400-0000001", nullptr, "C-17", nullptr, nullptr},
    {3, dia(3, 1), 0, 1, "472-0000021", nullptr, "105.00", "400-0000001", "C", "C-17", nullptr, "500.00"},
    {3, dia(3, 1), 0, 1, nullptr, "475-0000001", "75.00", "400-0000001", nullptr, "C-17", nullptr, "500.00"},
    {3, dia(3, 1), 0, 1, nullptr, "400-0000001", "530.00", nullptr, nullptr, "C-17", nullptr, nullptr},
    // A credit note on income.
    {4, dia(4, 4), 0, 1, "700-0000001", nullptr, "100.00", "430-0000001", nullptr, "F-003", nullptr, nullptr},
    {4, dia(4, 4), 0, 1, nullptr, "430-0000001", "100.00", nullptr, nullptr, "F-003", nullptr, nullptr},
    // A fund provision and an outlay of case files.
    {5, dia(5, 5), 5, 1, "572-0000001", nullptr, "300.00", "561-0000001", "P", "", "0007/2024", nullptr},
    {5, dia(5, 5), 5, 1, nullptr, "561-0000001", "300.00", "572-0000001", "P", "", "0007/2024", nullptr},
    {6, dia(5, 20), 0, 1, "430-0000001", nullptr, "45.00", "572-0000001", "S", "", "0003/2024", nullptr},
    {6, dia(5, 20), 0, 1, nullptr, "572-0000001", "45.00", "430-0000001", "S", "", "0003/2024", nullptr},
    // A purchase from a supplier not in the chart, second series.
    {7, dia(6, 1), 0, 2, "629-0000001", nullptr, "200.00", "400-0000099", nullptr, "C-05", nullptr, nullptr},
    {7, dia(6, 1), 0, 2, "472-0000021", nullptr, "42.00", "400-0000099", "C", "C-05", nullptr, "200.00"},
    {7, dia(6, 1), 0, 2, nullptr, "400-0000099", "242.00", nullptr, nullptr, "C-05", nullptr, nullptr},
    // On the last day of the range, late in the afternoon.
    {8, dia(6, 30, 18, 30), 5, 1, "600-0000001", nullptr, "80.00", "400-0000001", nullptr, "C-09", nullptr, nullptr},
    {8, dia(6, 30, 18, 30), 5, 1, nullptr, "572-0000001", "80.00", nullptr, nullptr, "C-09", nullptr, nullptr},
    // Outside the range, on either side.
    {9, dia(7, 1), 0, 1, "600-0000001", nullptr, "40.00", "400-0000001", nullptr, "C-20", nullptr, nullptr},
    {9, dia(7, 1), 0, 1, nullptr, "572-0000001", "40.00", nullptr, nullptr, "C-20", nullptr, nullptr},
    {10, dia(12, 31, 12, 0, 2023), 0, 1, "572-0000001", nullptr, "300.00", nullptr, nullptr, "F-000", nullptr, nullptr},
    {10, dia(12, 31, 12, 0, 2023), 0, 1, nullptr, "700-0000001", "300.00", "430-0000001", nullptr, "F-000", nullptr, nullptr},
    // Cash taken from the bank and put back: the cash account ends square.
    {11, dia(6, 10), 0, 1, "570-0000001", nullptr, "50.00", nullptr, nullptr, "", nullptr, nullptr},
    {11, dia(6, 10), 0, 1, nullptr, "572-0000001", "50.00", nullptr, nullptr, "", nullptr, nullptr},
    {12, dia(6, 11), 0, 1, "572-0000001", nullptr, "50.00", nullptr, nullptr, "", nullptr, nullptr},
    {12, dia(6, 11), 0, 1, nullptr, "570-0000001", "50.00", nullptr, nullptr, "", nullptr, nullptr},
};

// Both ends count as whole days: 30 June at 18:30 is inside, 1 July at midnight is not.
const QDate kDesde(2024, 1, 1), kHasta(2024, 6, 30);

// A null pointer gives a null QVariant, which binds as SQL NULL rather than an empty string.
QVariant texto(const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); }

// Linear search of kPlan; returns null for 430-0000099 and 400-0000099, the accounts billing uses
// before they are in the chart.
const Cuenta* enPlan(const QString& cuenta)
{
    for (const Cuenta& c : kPlan)
        if (cuenta == c.cuenta) return &c;
    return nullptr;
}

// The journal, with line i keyed 100 + i.
void cargar()
{
    // The chart goes in first, so the descriptions looked up for the journal lines below already
    // match what the database holds.
    for (const Cuenta& c : kPlan)
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION, NIF, TIPOIRPF) VALUES (:C, :D, :N, :T)",
                     {{"C", c.cuenta}, {"D", texto(c.descripcion)}, {"N", texto(c.nif)}, {"T", texto(c.tipoIrpf)}});
    // User 5 is the one the dialogs are expected to preselect.
    dm->ejecutar("INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'ZAPATA')");
    dm->ejecutar("INSERT INTO SERIE_FACTURACION (CODIGO, DESCRIPCION) VALUES (2, 'Rectificativas')");
    for (int i = 0; i < kDiario.size(); ++i) {
        const Linea& l = kDiario[i];
        // The account the line posts to: its debit account, or its credit account when debe is
        // null.
        const QString cuenta = l.debe ? l.debe : l.haber;
        const Cuenta* c = enPlan(cuenta);
        // ANO and EJERCICIO_CONTABLE both take :A, the year of the line's date, so the two 2023
        // lines fall in year 2023. Only the line's own side gets the amount, and the other side
        // gets an empty Currency. DESCRIPCION_CUENTA comes from the chart, or from a generic
        // client or supplier name for an account the chart lacks.
        dm->ejecutar(
            "INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE, "
            "IMPORTE_HABER, EXPEDIENTE_NUMERO, ANO, CUENTA_CONTRAPARTIDA, BASE_IMPONIBLE, PORCENTAJE_IVA, ULT_FACTURA, CODSERIE, "
            "EJERCICIO_CONTABLE, ASIENTODIRECTO, TIPO, DESCRIPCION_CUENTA) VALUES (:CODIGO, :ASIENTO, :U, :F, :D, :H, :COM, :ID, "
            ":IH, :EXP, :A, :CP, :B, :P, :FAC, :S, :A, 'N', :T, :DC)",
            {{"CODIGO", 100 + i}, {"ASIENTO", l.asiento}, {"U", l.usuario}, {"F", l.fecha}, {"D", texto(l.debe)},
             {"H", texto(l.haber)}, {"COM", QString("Apunte %1").arg(100 + i)},
             {"ID", QVariant::fromValue(l.debe ? eur(l.importe) : Currency())},
             {"IH", QVariant::fromValue(l.debe ? Currency() : eur(l.importe))}, {"EXP", texto(l.expediente)},
             {"A", l.fecha.date().year()}, {"CP", texto(l.contrapartida)},
             {"B", QVariant::fromValue(l.base ? eur(l.base) : Currency())}, {"P", l.base ? 21 : 0}, {"FAC", texto(l.factura)},
             {"S", l.serie}, {"T", texto(l.tipo)},
             {"DC", c ? texto(c->descripcion) : QVariant(cuenta.startsWith("430") ? "CLIENTE DE FACTURACIÓN" : "PROVEEDOR")}});
    }
}

// The half-open date range [kDesde 00:00, day after kHasta 00:00) that every expected list in this
// file is built with.
bool enFechas(const Linea& l) { return l.fecha >= QDateTime(kDesde, QTime(0, 0)) && l.fecha < QDateTime(kHasta.addDays(1), QTime(0, 0)); }
// Same choice of account as cargar makes when it inserts the line.
QString cuentaDe(const Linea& l) { return l.debe ? l.debe : l.haber; }
// Debit minus credit of a line.
Currency neto(const Linea& l) { return l.debe ? eur(l.importe) : -eur(l.importe); }
// Plain string comparison works because every code has the fixed form "ddd-ddddddd": "629-0000001"
// lies between "600-0000000" and "699-9999999".
bool enGrupos(const Linea& l, const QString& desde, const QString& hasta)
{
    const QString c = cuentaDe(l);
    return c >= desde && c <= hasta;
}

// A missing column records a failure but still returns -1, so the test goes on and reports every
// missing column rather than stopping at the first.
int columna(const informe::FuenteInforme& f, const char* nombre)
{
    const int c = f.columna(nombre);
    EXPECT_GE(c, 0) << nombre;
    return c;
}

} // namespace

// ---------------------------------------------------------------- the books

TEST(Libros, LineasYTotalesDeCadaLibro)
{
    BaseDatosPrueba bd;
    cargar();
    // One book to check, the filter that asks for it, and an independent rule for which kDiario
    // lines it must list.
    struct Caso {
        const char* nombre;
        FiltroLibro filtro;
        std::function<bool(const Linea&)> entra;  // the lines the book must list (the dates apart)
        bool alHaber;   // the book's amount is credit - debit (else debit - credit)
        bool conImporte; // the book has its own Importe column
        std::function<bool(const Linea&, const Linea&)> orden = {};
    };
    // Picks lines whose own account is in the chart with that withholding kind; "Nominas" matches
    // no account.
    const auto irpf = [](const char* tipo) {
        return [=](const Linea& l) {
            const Cuenta* c = enPlan(cuentaDe(l));
            return c && c->tipoIrpf && QString(c->tipoIrpf) == tipo;
        };
    };
    // Expense and income books are selected by account group, 6xx and 7xx.
    const auto gasto = [](const Linea& l) { return enGrupos(l, "600-0000000", "699-9999999"); };
    const auto ingreso = [](const Linea& l) { return enGrupos(l, "700-0000000", "799-9999999"); };
    const auto tipo = [](const char* t) { return [=](const Linea& l) { return l.tipo && QString(l.tipo) == t; }; };
    const auto porFactura = [](const Linea& a, const Linea& b) {
        return std::tuple(QString(a.factura), a.fecha) < std::tuple(QString(b.factura), b.fecha);
    };
    // Both outlay lines have file 0003/2024 and the same date, so they tie and stable_sort keeps
    // them as 115 then 116.
    const auto porExpediente = [](const Linea& a, const Linea& b) {
        return std::tuple(QString(a.expediente), a.fecha) < std::tuple(QString(b.expediente), b.fecha);
    };
    // Every case starts from the first half of 2024 and only changes what it names.
    const FiltroLibro base{.desde = kDesde, .hasta = kHasta};
    // Copies the base filter, sets the book, then applies the case's change, if any, to the copy.
    const auto con = [&](Libro libro, std::function<void(FiltroLibro&)> cambiar = {}) {
        FiltroLibro f = base;
        f.libro = libro;
        if (cambiar) cambiar(f);
        return f;
    };
    // Worked totals: expenses 500 + 200 + 80 = 780; output VAT 210 + 210 = 420; input VAT 105 + 42
    // = 147; professional withholding is a credit of 75, so -75 as debit minus credit.
    const Caso casos[] = {
        {"gastos", con(Libro::Gastos), gasto, false, true},
        {"gastos de un usuario", con(Libro::Gastos, [](FiltroLibro& f) { f.usuario = 5; }),
         [&](const Linea& l) { return gasto(l) && l.usuario == 5; }, false, true},
        {"gastos de una serie", con(Libro::Gastos, [](FiltroLibro& f) { f.serie = 2; }),
         [&](const Linea& l) { return gasto(l) && l.serie == 2; }, false, true},
        {"gastos por factura", con(Libro::Gastos, [](FiltroLibro& f) { f.porFecha = false; }), gasto, false, true, porFactura},
        // The credit note is netted: 1000 + 1000 - 100.
        {"ingresos", con(Libro::Ingresos), ingreso, true, true},
        // A counter-account missing from the chart keeps its line (with no name).
        {"iva repercutido", con(Libro::Iva), tipo("V"), true, false},
        {"iva repercutido de la serie 1", con(Libro::Iva, [](FiltroLibro& f) { f.serie = 1; }),
         [&](const Linea& l) { return tipo("V")(l) && l.serie == 1; }, true, false},
        {"iva soportado", con(Libro::Iva, [](FiltroLibro& f) { f.emitidas = false; }), tipo("C"), false, false},
        {"iva soportado por factura", con(Libro::Iva, [](FiltroLibro& f) { f.emitidas = false; f.porFecha = false; }), tipo("C"),
         false, false, porFactura},
        {"irpf profesionales", con(Libro::Irpf, [](FiltroLibro& f) { f.tipoIrpf = "Profesionales"; }), irpf("Profesionales"),
         false, true},
        {"irpf ventas", con(Libro::Irpf, [](FiltroLibro& f) { f.tipoIrpf = "Ventas"; }), irpf("Ventas"), false, true},
        {"irpf nóminas, sin cuentas de ese tipo", con(Libro::Irpf, [](FiltroLibro& f) { f.tipoIrpf = "Nominas"; }), irpf("Nominas"),
         false, true},
        // Provisions and outlays take no series, whatever the filter says.
        {"provisiones", con(Libro::Provisiones, [](FiltroLibro& f) { f.serie = 2; }), tipo("P"), false, false},
        {"suplidos por expediente", con(Libro::Suplidos, [](FiltroLibro& f) { f.porFecha = false; }), tipo("S"), false, false,
         porExpediente},
    };
    // Each case first builds its own expected codes and total from kDiario, then reads the book
    // and compares.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QList<int> esperadas;
        QList<Linea> lineas;
        Currency total;
        for (int i = 0; i < kDiario.size(); ++i)
            if (enFechas(kDiario[i]) && c.entra(kDiario[i])) {
                esperadas << 100 + i;
                lineas << kDiario[i];
                // The sign follows the book's side: for income, credits 1000 and 1000 and a debit
                // of 100 give 1900.
                total += c.alHaber ? -neto(kDiario[i]) : neto(kDiario[i]);
            }
        // Sorts positions rather than the lines themselves so the codes and the lines stay paired;
        // the sort is stable, so ties keep code order.
        if (c.orden) {
            std::vector<int> idx(esperadas.size());
            std::iota(idx.begin(), idx.end(), 0);
            std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return c.orden(lineas[a], lineas[b]); });
            QList<int> ordenadas;
            for (int i : idx) ordenadas << esperadas[i];
            esperadas = ordenadas;
        }

        // The book's data set for this filter; CODIGO ties each row back to a kDiario entry.
        const informe::FuenteInforme d = DatosLibro(c.filtro);
        QList<int> listadas;
        Currency suma;
        const int cCodigo = columna(d, "CODIGO");
        const int cDebe = columna(d, "IMPORTE_DEBE"), cHaber = columna(d, "IMPORTE_HABER");
        for (int f = 0; f < d.filas(); ++f) {
            listadas << d.valor(f, cCodigo).toInt();
            const Currency debe = d.valor(f, cDebe).value<Currency>(), haber = d.valor(f, cHaber).value<Currency>();
            // Recomputed from the row's two amount columns with the same sign rule used for the
            // expected total.
            const Currency lado = c.alHaber ? haber - debe : debe - haber;
            if (c.conImporte) {
                // The book's own amount column agrees with the line's sides.
                const Currency importe = d.valor(f, columna(d, "IMPORTE")).value<Currency>();
                EXPECT_EQ(importe, lado);
                suma += importe;
            } else {
                suma += lado;
            }
        }
        // Same codes in the same order, so a missing row, an extra row or a wrong order all fail
        // here.
        EXPECT_EQ(listadas, esperadas);
        EXPECT_EQ(suma, total);
        // Only the withholding kind nobody uses has an empty book.
        EXPECT_EQ(esperadas.isEmpty(), c.filtro.tipoIrpf == "Nominas");
    }
}

// The counter-account's name and tax identifier, empty for an account the chart lacks.
TEST(Libros, NombreYNifDeLaContrapartida)
{
    BaseDatosPrueba bd;
    cargar();
    // nombre is the column that carries the name in that book; the expected values are QVariant so
    // a null case can be written.
    struct Caso {
        Libro libro;
        const char* tipo;
        const char* nombre;
        int codigo;
        QVariant nombreEsperado, nif;
    };
    const Caso casos[] = {
        {Libro::Gastos, "", "NOMBRE", 107, "PAPELERIA LEGAL, S.L.", "B22222222"},
        {Libro::Gastos, "", "NOMBRE", 117, QVariant(), QVariant()},
        {Libro::Iva, "", "CLIENTE", 102, "CLIENTE UNO", "11111111H"},
        {Libro::Iva, "", "CLIENTE", 106, QVariant(), QVariant()},
        {Libro::Irpf, "Ventas", "NOMBRE", 104, QVariant(), QVariant()},
        // Provisions describe the debit account, outlays the credit account, not the line's own.
        {Libro::Provisiones, "", "DESCRIPCION_CUENTA", 113, "BANCO", QVariant()},
        {Libro::Provisiones, "", "DESCRIPCION_CUENTA", 114, QVariant(), QVariant()},
        {Libro::Suplidos, "", "DESCRIPCION_CUENTA", 116, "BANCO", QVariant()},
        {Libro::Suplidos, "", "DESCRIPCION_CUENTA", 115, QVariant(), QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Each case asks only for its book, its withholding kind and the dates, so the series and
        // user stay unfiltered.
        FiltroLibro f{.libro = c.libro, .tipoIrpf = c.tipo, .desde = kDesde, .hasta = kHasta};
        f.emitidas = true;
        const informe::FuenteInforme d = DatosLibro(f);
        // Scans every row for the code and keeps the last match; -1 means the line is absent from
        // the book.
        int fila = -1;
        for (int i = 0; i < d.filas(); ++i)
            if (d.valor(i, d.columna("CODIGO")).toInt() == c.codigo) fila = i;
        // A failed ASSERT returns from the whole test, so any remaining cases are not checked.
        ASSERT_GE(fila, 0);
        // Compared as strings, so a null value and an empty string both pass when no name is
        // expected.
        EXPECT_EQ(d.valor(fila, d.columna(c.nombre)).toString(), c.nombreEsperado.toString());
        EXPECT_EQ(d.valor(fila, d.columna("NIF")).toString(), c.nif.toString());
    }
}

TEST(Libros, ElDialogoDeCadaLibro)
{
    BaseDatosPrueba bd;
    cargar();
    struct Caso {
        Libro libro;
        const char* tipo;
        const char* titulo;
        bool serie, facturas;
        const char* orden;
    };
    const Caso casos[] = {
        {Libro::Irpf, "Nominas", "Listado de IRPF", true, false, "Ordenado por número de factura"},
        {Libro::Iva, "", "Impresión Libros de Iva", true, true, "Ordenado por número de factura"},
        {Libro::Provisiones, "P", "Libro de provisión de fondos", false, false, "Ordenado por número de expediente"},
        {Libro::Suplidos, "S", "Libro de suplidos", false, false, "Ordenado por número de expediente"},
        {Libro::Gastos, "", "Libro de Gastos", true, false, "Ordenado por número de factura"},
        {Libro::Ingresos, "", "Libro de Ingresos", true, false, "Ordenado por número de factura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        // Constructed with only the book and its kind; the checks below are the presets before
        // anything is touched.
        TfrmLibros w(c.libro, c.tipo);
        EXPECT_EQ(w.windowTitle(), c.titulo);
        // The date presets are a wide span: 1 January 1950 to one year past today.
        EXPECT_EQ(w.edDesde()->fecha(), QDate(1950, 1, 1));
        EXPECT_EQ(w.edHasta()->fecha(), QDate::currentDate().addDays(365));
        // The last user by name, the first series.
        EXPECT_EQ(w.cbUsuario()->clave().toInt(), 5);
        EXPECT_EQ(w.cbUsuario()->currentText(), "ZAPATA");
        // The label and the box are checked together, since both must hide for provisions and
        // outlays.
        EXPECT_EQ(w.cbSerie()->isVisibleTo(&w), c.serie);
        EXPECT_EQ(w.lbSerie()->isVisibleTo(&w), c.serie);
        if (c.serie) {
            EXPECT_EQ(w.cbSerie()->clave().toInt(), 1);
        }
        EXPECT_EQ(w.gbFacturas()->isVisibleTo(&w), c.facturas);
        EXPECT_TRUE(w.chkFecha()->isChecked());
        EXPECT_TRUE(w.chkVentas()->isChecked());
        EXPECT_EQ(w.chkOrden()->text(), c.orden);
        // Only the Irpf dialog passes its kind on to the filter; the other books leave tipoIrpf
        // empty.
        EXPECT_EQ(w.filtro().tipoIrpf, c.libro == Libro::Irpf ? c.tipo : "");
        if (!c.serie) {
            // For the books without a series, the kind given to the constructor is kept in cTipo.
            EXPECT_EQ(w.cTipo, c.tipo);
        }
        // Backspace empties the user box: every user's lines.
        w.cbUsuario()->setFocus();
        QTest::keyClick(w.cbUsuario(), Qt::Key_Backspace);
        // A null user in the filter is what stands for every user's lines.
        EXPECT_TRUE(w.filtro().usuario.isNull());
    }
}

// Each book printed from its dialog: the report's template reads the data set and its totals
// come out to the cent.
TEST(Libros, CadaLibroSeImprime)
{
    BaseDatosPrueba bd;
    cargar();
    struct Caso {
        Libro libro;
        const char* tipo;
        bool compras;
        const char* total; // as printed at the end
    };
    const Caso casos[] = {
        {Libro::Irpf, "Ventas", false, "150,00"},        {Libro::Irpf, "Nominas", false, "TOTAL (0 apuntes)"},
        {Libro::Irpf, "Alquileres", false, "TOTAL (0 apuntes)"}, {Libro::Irpf, "Profesionales", false, "-75,00"},
        {Libro::Iva, "", false, "420,00"},               {Libro::Iva, "", true, "147,00"},
        {Libro::Provisiones, "P", false, "300,00"},      {Libro::Suplidos, "S", false, "45,00"},
        {Libro::Gastos, "", false, "780,00"},            {Libro::Ingresos, "", false, "1.900,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(int(c.libro)));
        TfrmLibros w(c.libro, c.tipo);
        // Narrows the preset dates to the test range and clears the user and the series, so every
        // line of the period is eligible.
        w.edDesde()->setFecha(kDesde);
        w.edHasta()->setFecha(kHasta);
        w.cbUsuario()->setClave(QVariant());
        w.cbSerie()->setClave(QVariant());
        w.chkCompras()->setChecked(c.compras);
        QString texto;
        bool vista = false;
        // The callback gathers the text of every page of the preview and closes it; vista must
        // come back true to show the preview was reached.
        prueba::alAparecer<TfrmImprimir>(
            [&](TfrmImprimir* p) {
                for (int i = 0; i < p->documento().numPaginas(); ++i) texto += p->documento().textoPagina(i);
                p->btnSalirClick();
            },
            &vista);
        Respuestas r; // a template that cannot be read would say so here
        w.btnImprimir()->click();
        EXPECT_TRUE(vista);
        // The whole printed text is dumped on failure, so the mismatch can be read from the test
        // output.
        EXPECT_TRUE(texto.contains(c.total)) << texto.toStdString();
    }
}

// ---------------------------------------------------------------- the trial balance

TEST(SumasYSaldos, CadaCuentaConSusSumasYSuSaldo)
{
    BaseDatosPrueba bd;
    cargar();
    // Worked out here from the lines between the dates.
    QMap<QString, std::pair<Currency, Currency>> esperado;
    // Per account, debit sum in first and credit sum in second, over the lines between the dates
    // only.
    for (const Linea& l : kDiario)
        if (enFechas(l)) (l.debe ? esperado[l.debe].first : esperado[l.haber].second) += eur(l.importe);

    // With "-" for both account bounds the result holds every account with lines in the period, as
    // the comparison with esperado below shows.
    const QList<FilaSumasYSaldos> filas = CalcularSumasYSaldos(kDesde, kHasta, "-", "-");
    QStringList cuentas;
    Currency debe, haber, deudor, acreedor;
    for (const FilaSumasYSaldos& f : filas) {
        SCOPED_TRACE(f.cuenta.toStdString());
        cuentas << f.cuenta;
        // The group is the first three characters of the code, for example "430" for 430-0000099.
        EXPECT_EQ(f.grupo(), f.cuenta.left(3));
        EXPECT_EQ(f.debe, esperado[f.cuenta].first);
        EXPECT_EQ(f.haber, esperado[f.cuenta].second);
        // Example: 572 has 350 debit and 175 credit in the period, so a debit balance of 175 and a
        // credit balance of 0.
        if (f.debe == f.haber) {
            // Square: both balances empty.
            EXPECT_FALSE(f.saldoDeudor.has_value());
            EXPECT_FALSE(f.saldoAcreedor.has_value());
        } else {
            ASSERT_TRUE(f.saldoDeudor && f.saldoAcreedor);
            EXPECT_EQ(*f.saldoDeudor - *f.saldoAcreedor, f.debe - f.haber);
            EXPECT_TRUE(f.saldoDeudor->esCero() || f.saldoAcreedor->esCero());
            deudor += *f.saldoDeudor;
            acreedor += *f.saldoAcreedor;
        }
        debe += f.debe;
        haber += f.haber;
        const Cuenta* c = enPlan(f.cuenta);
        // The fallback names are the same ones cargar stored for accounts the chart lacks.
        EXPECT_EQ(f.descripcion, c ? QString::fromUtf8(c->descripcion) : f.cuenta.startsWith("430") ? "CLIENTE DE FACTURACIÓN" : "PROVEEDOR");
    }
    // Every account of the period, in order, those missing from the chart too; the balance balances.
    EXPECT_EQ(cuentas, QStringList(esperado.keyBegin(), esperado.keyEnd()));
    EXPECT_TRUE(cuentas.contains("430-0000099"));
    EXPECT_EQ(debe, haber);
    EXPECT_EQ(deudor, acreedor);
    // The cash account went out and came back within the period.
    const auto caja = std::find_if(filas.begin(), filas.end(), [](const auto& f) { return f.cuenta == "570-0000001"; });
    ASSERT_NE(caja, filas.end());
    EXPECT_FALSE(caja->saldoDeudor.has_value());
    EXPECT_FALSE(caja->saldoAcreedor.has_value());
}

TEST(SumasYSaldos, RangoDeCuentasYFechas)
{
    BaseDatosPrueba bd;
    cargar();
    struct Caso {
        const char* nombre;
        QDate desde, hasta;
        const char* cuentaDesde;
        const char* cuentaHasta;
        QStringList cuentas;
        const char* debe572; // sums of 572 when listed
        const char* haber572;
    };
    // For 572 within the dates: debits 300 + 50 = 350, credits 45 + 80 + 50 = 175; with open dates
    // the 2023 debit of 300 and the July credit of 40 join, giving 650 and 215.
    const Caso casos[] = {
        {"grupos 5 a 6", kDesde, kHasta, "500-0000000", "699-9999999",
         {"561-0000001", "570-0000001", "572-0000001", "600-0000001", "629-0000001"}, "350", "175"},
        {"hasta por debajo de desde", kDesde, kHasta, "700-0000000", "600-0000000", {}, nullptr, nullptr},
        // The sums take only the lines between the dates.
        {"un solo día", QDate(2023, 12, 31), QDate(2023, 12, 31), "-", "-", {"572-0000001", "700-0000001"}, "300", "0"},
        {"fechas abiertas", QDate(), QDate(), "572-0000001", "572-0000001", {"572-0000001"}, "650", "215"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QList<FilaSumasYSaldos> filas = CalcularSumasYSaldos(c.desde, c.hasta, c.cuentaDesde, c.cuentaHasta);
        QStringList cuentas;
        for (const FilaSumasYSaldos& f : filas) {
            cuentas << f.cuenta;
            // The null sums in the empty case are never parsed, because that case lists no 572.
            if (f.cuenta == "572-0000001") {
                EXPECT_EQ(f.debe, eur(c.debe572));
                EXPECT_EQ(f.haber, eur(c.haber572));
            }
        }
        // The "hasta por debajo de desde" case expects no rows at all, since 700 is above 600.
        EXPECT_EQ(cuentas, c.cuentas);
    }
}

// Bounds that take in every line (the dialog's presets, or dates around the journal's first and
// last lines) and bounds that cut one end or both give the sums of exactly the lines between
// the dates; a line without a date is never counted.
TEST(SumasYSaldos, LimitesDeFechasQueTomanTodoOCortan)
{
    BaseDatosPrueba bd;
    cargar();
    // An undated line of 777 on 572 that esperado below never includes, so any count of it makes
    // the 572 sums disagree.
    dm->ejecutar("INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, IMPORTE_DEBE, IMPORTE_HABER, EJERCICIO_CONTABLE, "
                 "ASIENTODIRECTO) VALUES (999, 99, 0, NULL, '572-0000001', 777, 0, 2024, 'N')");
    // Over kDiario the earliest line is 31 December 2023 at 12:00 and the latest is 1 July 2024.
    QDateTime primera = kDiario.first().fecha, ultima = primera;
    for (const Linea& l : kDiario) {
        primera = std::min(primera, l.fecha);
        ultima = std::max(ultima, l.fecha);
    }
    const struct {
        const char* nombre;
        QDate desde, hasta;
    } casos[] = {
        {"valores del diálogo", QDate(1950, 1, 1), QDate::currentDate().addDays(365)},
        {"justo las fechas del diario", primera.date(), ultima.date()},
        {"corta el principio", primera.date().addDays(1), QDate(2100, 1, 1)},
        {"corta el final", QDate(1950, 1, 1), ultima.date().addDays(-1)},
        {"corta los dos", primera.date().addDays(1), ultima.date().addDays(-1)},
        {"nada entre las fechas", QDate(1990, 1, 1), QDate(1990, 12, 31)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QMap<QString, std::pair<Currency, Currency>> esperado;
        // The same whole-day half-open bounds the books use: cutting the start by a day drops both
        // 2023 lines.
        const QDateTime desde(c.desde, QTime(0, 0)), hasta(c.hasta.addDays(1), QTime(0, 0));
        for (const Linea& l : kDiario)
            if (l.fecha >= desde && l.fecha < hasta) (l.debe ? esperado[l.debe].first : esperado[l.haber].second) += eur(l.importe);
        QMap<QString, std::pair<Currency, Currency>> obtenido;
        // Accounts with no lines between the dates must be absent, so the 1990 case expects an
        // empty map.
        for (const FilaSumasYSaldos& f : CalcularSumasYSaldos(c.desde, c.hasta, "-", "-")) obtenido[f.cuenta] = {f.debe, f.haber};
        EXPECT_EQ(obtenido, esperado);
    }
}

TEST(SumasYSaldos, ElDialogoImprimeElBalance)
{
    BaseDatosPrueba bd;
    cargar();
    // The presets are checked before the test changes them.
    TfrmSumasYSaldos w;
    EXPECT_EQ(w.windowTitle(), "Balance de sumas y saldos");
    EXPECT_EQ(w.edDesde()->fecha(), QDate(1950, 1, 1));
    EXPECT_EQ(w.edHasta()->fecha(), QDate::currentDate().addDays(365));
    // The account range starts empty; the test then sets group 4 only.
    EXPECT_TRUE(w.edCuentaDesde()->vacia());
    w.edDesde()->setFecha(kDesde);
    w.edHasta()->setFecha(kHasta);
    w.edCuentaDesde()->setCuenta("400-0000000");
    w.edCuentaHasta()->setCuenta("499-9999999");
    QString texto;
    // Without the count argument the helper is still given the callback that reads every page and
    // closes the preview.
    prueba::alAparecer<TfrmImprimir>([&](TfrmImprimir* p) {
        for (int i = 0; i < p->documento().numPaginas(); ++i) texto += p->documento().textoPagina(i);
        p->btnSalirClick();
    });
    Respuestas r;
    w.btnImprimir()->click();
    // 400: 530 + 242 (the one the chart lacks) credit; 430: 1210 + 45 + 1060 debit, 100 credit;
    // 47x: 105 + 42 + 150 debit, 75 + 420 credit.
    EXPECT_TRUE(texto.contains("PAPELERIA LEGAL, S.L.")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Total grupo 430"));
    EXPECT_TRUE(texto.contains("2.612,00")) << texto.toStdString(); // debits: 2315 + 297
    EXPECT_TRUE(texto.contains("1.367,00")) << texto.toStdString(); // credits: 772 + 100 + 495
    // 561 lies outside 400 to 499, so its provision must not reach the printed balance.
    EXPECT_FALSE(texto.contains("561-0000001"));
}
