// The books and their dialog; see libros.h.
#include "libros.h"
#include "ui_libros.h"

#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/util/currency.h"
#include "core/util/utilidades.h"

#include <QSet>

#include <vector>

namespace {

// Lines whose debit or credit account lies in a range of the chart's codes, with the amount on
// the book's side and the counter-account's name and tax identifier.
QString baseCuentas(const QString& importe, const QString& desde, const QString& hasta)
{
    // The code range is compared as text, so "600-0000000" to "699-9999999" takes every code that
    // sorts between them. A line is kept when either its debit or its credit account is in the
    // range. The counter-account's name and tax identifier come through a left join, so a line
    // whose counter-account is not in the chart still appears, with a null name. The bounds are
    // written into the SQL text rather than bound as parameters; the only caller is base, which
    // passes fixed codes.
    return QStringLiteral(" SELECT %1 as Importe ,c.descripcion as Nombre, c.nif , d.* FROM DIARIO D "
                          " left join conta_cuentas c on ( d.cuenta_contrapartida = c.cuenta ) "
                          " WHERE ( ((D.cuenta_debe >= '%2') and (d.cuenta_debe <= '%3')) "
                          " or ((D.cuenta_haber >= '%2') and (d.cuenta_haber <= '%3')) ) ")
        .arg(importe, desde, hasta);
}

// Every branch ends inside a WHERE clause, so ConstruirSentenciaLibro can append its conditions,
// each starting with " and ". The VAT branch has no condition of its own and opens with "WHERE 1 =
// 1" for that reason.
QString base(const FiltroLibro& f)
{
    switch (f.libro) {
    // The amount is debit minus credit. :TIPOIRPF is bound by ConstruirSentenciaLibro, never here.
    case Libro::Irpf:
        // Lines on an account of the chart whose withholding kind is the one asked for.
        return QStringLiteral(
            " SELECT d.importe_debe - d.importe_haber as Importe ,c.descripcion as Nombre, c.nif , d.* FROM DIARIO D "
            " left join conta_cuentas c on ( d.cuenta_contrapartida = c.cuenta ) "
            " WHERE EXISTS (SELECT 1 FROM conta_cuentas t WHERE t.tipoirpf = :TIPOIRPF "
            " AND (t.cuenta = d.cuenta_debe OR t.cuenta = d.cuenta_haber)) ");
    // With emitidas true, %1 is empty and %2 is "-". A sales line posted on the credit side (empty
    // debit account) with base 100 gives BASE_IVA 100, and a credit note posted on the debit side
    // gives -100. For received invoices the signs swap: debit lines give +base and credit lines
    // give -base.
    case Libro::Iva:
        // Every register line of the kind, also when its counter-account (a client's account
        // posted by billing) is not in the chart yet: a VAT book must not lose invoices.
        // BASE_IVA: the base with the sign of the line's side, as its tax (the amount) has it: a
        // credit note entered on the other side nets its base as it nets its VAT.
        return QStringLiteral("  select D.* , C.descripcion as Cliente, c.nif as NIF, "
                              " CASE WHEN COALESCE(TRIM(D.cuenta_debe), '') IN ('', '-') THEN %1 D.base_imponible "
                              " ELSE %2 D.base_imponible END as BASE_IVA from DIARIO D "
                              " left join conta_cuentas C on ( D.cuenta_contrapartida = C.cuenta ) WHERE 1 = 1 ")
            .arg(f.emitidas ? QString() : QStringLiteral("-"), f.emitidas ? QStringLiteral("-") : QString());
    // Provisions take the account name from the debit account, outlays from the credit account,
    // and each keeps only its own TIPO ('P' or 'S').
    case Libro::Provisiones:
        return QStringLiteral(" select c.descripcion as Descripcion_Cuenta, c.nif, d.* from diario d "
                              "  left join conta_cuentas c on (d.cuenta_debe = c.cuenta)  where d.tipo ='P' ");
    case Libro::Suplidos:
        return QStringLiteral(" select c.descripcion as Descripcion_Cuenta, c.nif, d.* from diario d "
                              "  left join conta_cuentas c on (d.cuenta_haber = c.cuenta)  where d.tipo ='S' ");
    // Expenses are debit minus credit and income is credit minus debit, so the usual posting of
    // each book shows as a positive amount.
    case Libro::Gastos:
        return baseCuentas(QStringLiteral("d.importe_debe - d.importe_haber"), QStringLiteral("600-0000000"),
                           QStringLiteral("699-9999999"));
    case Libro::Ingresos:
        return baseCuentas(QStringLiteral("d.importe_haber - d.importe_debe"), QStringLiteral("700-0000000"),
                           QStringLiteral("799-9999999"));
    }
    // Reached only if libro holds a value outside the enum; the empty statement then makes the
    // query fail rather than run.
    return {};
}

// Books without a series never filter by series, order by case file instead of invoice number, and
// hide the series box.
bool conSerie(Libro l) { return l != Libro::Provisiones && l != Libro::Suplidos; }

QString titulo(Libro l, const QString& tipoProvision)
{
    switch (l) {
    case Libro::Irpf: return QStringLiteral("Listado de IRPF");
    case Libro::Iva: return QStringLiteral("Impresión Libros de Iva");
    case Libro::Provisiones:
    case Libro::Suplidos:
        // For these two books the title follows the kind string, not the enum. The constructor
        // passes cTipo, which it defaults from the enum, so a call without a kind still gets the
        // matching title.
        return tipoProvision == QLatin1String("P") ? QStringLiteral("Libro de provisión de fondos") : QStringLiteral("Libro de suplidos");
    case Libro::Gastos: return QStringLiteral("Libro de Gastos");
    case Libro::Ingresos: return QStringLiteral("Libro de Ingresos");
    }
    return {};
}

} // namespace

// The clauses are appended in a fixed order: base query, date range, user, series, VAT type, then
// ORDER BY last. Any new condition must go before the ORDER BY. Parameters are named and bound by
// the caller from parametros.
SentenciaLibro ConstruirSentenciaLibro(const FiltroLibro& f)
{
    SentenciaLibro s;
    s.sql = base(f);
    if (f.libro == Libro::Irpf) s.parametros.insert(QStringLiteral("TIPOIRPF"), f.tipoIrpf);
    // Whole days: a line dated on the last day with a time of day is in.
    s.sql += QStringLiteral(" and d.fecha >= :DESDE and d.fecha < :HASTA ");
    s.parametros.insert(QStringLiteral("DESDE"), fechaDesdeParametro(f.desde));
    s.parametros.insert(QStringLiteral("HASTA"), fechaHastaExclusiva(f.hasta));
    // A null user leaves out both the clause and its parameter, so the book covers every user.
    if (!f.usuario.isNull()) {
        s.sql += QStringLiteral(" and d.codusuario = :CODUSUARIO ");
        s.parametros.insert(QStringLiteral("CODUSUARIO"), f.usuario);
    }
    // The conSerie check also covers a FiltroLibro built outside filtro() that carries a series
    // for provisions or outlays: the series is ignored for those books.
    if (conSerie(f.libro) && !f.serie.isNull()) {
        s.sql += QStringLiteral(" and d.codserie = :CODSERIE ");
        s.parametros.insert(QStringLiteral("CODSERIE"), f.serie);
    }
    // 'V' and 'C' are the TIPO values ConstruirApunte writes for groups 477 and 472, so VAT lines
    // typed in the entry editor land in the matching book.
    if (f.libro == Libro::Iva) s.sql += f.emitidas ? QStringLiteral(" AND d.TIPO ='V' ") : QStringLiteral(" AND d.TIPO ='C' ");
    // Lines that tie on the order keep the journal's order.
    if (f.porFecha) s.sql += QStringLiteral(" ORDER BY d.FECHA, d.ASIENTO, d.CODIGO ");
    else if (conSerie(f.libro)) s.sql += QStringLiteral(" ORDER BY d.ULT_FACTURA, d.FECHA, d.CODIGO ");
    else s.sql += QStringLiteral(" ORDER BY d.expediente_numero, d.FECHA, d.CODIGO ");
    return s;
}

// The statement runs on the database's connection and transaction. Columns are registered in the
// statement's order, and every row appends its values in that same order, so index i of a row
// always matches column i.
informe::FuenteInforme DatosLibro(const FiltroLibro& filtro)
{
    const SentenciaLibro sl = ConstruirSentenciaLibro(filtro);
    fb::Sentencia s(dm->datos, dm->transacion, sl.sql);
    s.setParams(sl.parametros);
    s.ejecutar();
    informe::FuenteInforme r;
    const auto& columnas = s.columnas();
    for (const fb::Columna& c : columnas) r.anadirColumna(c.nombre);
    // The amounts of a line, which the book adds up in whole cents as the trial balance and the
    // closing of the year do (the percentages keep their decimals).
    static const QSet<QString> importes{QStringLiteral("IMPORTE"),      QStringLiteral("IMPORTE_DEBE"),
                                        QStringLiteral("IMPORTE_HABER"), QStringLiteral("BASE_IMPONIBLE"), QStringLiteral("BASE_IVA"),
                                        QStringLiteral("GASTOS_BASE"),   QStringLiteral("GASTOS_IVA"),
                                        QStringLiteral("GASTOS_IRPF"),   QStringLiteral("GASTOS_TOTAL")};
    // enCentimos runs parallel to the columns. The name is uppercased before the lookup, so the
    // alias "Importe" matches "IMPORTE".
    std::vector<bool> enCentimos;
    for (const fb::Columna& c : columnas) enCentimos.push_back(importes.contains(c.nombre.toUpper()));
    while (s.siguiente()) {
        QVariantList fila;
        fila.reserve(static_cast<qsizetype>(columnas.size()));
        for (int i = 0; i < static_cast<int>(columnas.size()); ++i) {
            const QVariant v = s.valor(i);
            const auto n = static_cast<size_t>(i);
            // Amounts are stored as floating point; the report adds them as exact money.
            if (columnas[n].tipo == fb::Tipo::Flotante && !v.isNull()) {
                const Currency c = Currency::deDouble(v.toDouble());
                fila.append(QVariant::fromValue(enCentimos[n] ? c.redondeado(2) : c));
            } else {
                fila.append(v);
            }
        }
        r.anadirFila(fila);
    }
    return r;
}

QString InformeLibro(const FiltroLibro& f)
{
    switch (f.libro) {
    // The file name comes from the kind, lowercased: "Nominas" gives "irpf_nominas.fr3".
    case Libro::Irpf: return QStringLiteral("irpf_") + f.tipoIrpf.toLower() + QStringLiteral(".fr3");
    case Libro::Iva: return f.emitidas ? QStringLiteral("libro_iva_ventas.fr3") : QStringLiteral("libro_iva_compras.fr3");
    case Libro::Provisiones: return QStringLiteral("libro_provision.fr3");
    case Libro::Suplidos: return QStringLiteral("libro_suplidos.fr3");
    case Libro::Gastos: return QStringLiteral("libro_gastos.fr3");
    case Libro::Ingresos: return QStringLiteral("libro_ingresos.fr3");
    }
    return {};
}

// btnImprimirClick registers the rows under this name, and the report file reads them by it.
// Provisions and outlays share one data set name and differ only in their report file.
QString ConjuntoLibro(Libro l)
{
    switch (l) {
    case Libro::Irpf: return QStringLiteral("fsImprimirIRPF");
    case Libro::Iva: return QStringLiteral("fsImprimirIva");
    case Libro::Provisiones:
    case Libro::Suplidos: return QStringLiteral("fsImprimirProvision");
    case Libro::Gastos: return QStringLiteral("fsImprimirGastos");
    case Libro::Ingresos: return QStringLiteral("fsImprimirIngresos");
    }
    return {};
}

// ---------------------------------------------------------------- the dialog

TfrmLibros::TfrmLibros(Libro libro, const QString& tipo, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLibros>()), m_libro(libro)
{
    // setupUi must run first: every later line reads widgets through ui.
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLibros"));
    if (libro == Libro::Irpf) TipoIrpf = tipo;
    // cTipo is set only for provisions and outlays; an empty kind falls back to "P" or "S" from
    // the enum. For the other books cTipo stays empty and titulo does not read it.
    if (!conSerie(libro)) cTipo = tipo.isEmpty() ? (libro == Libro::Provisiones ? QStringLiteral("P") : QStringLiteral("S")) : tipo;
    setWindowTitle(titulo(libro, cTipo));

    // The default range runs from 1950 to a year from today, so an immediate print covers a wide
    // span without editing the dates.
    ui->edDesde->setFecha(QDate(1950, 1, 1));
    ui->edHasta->setFecha(QDate::currentDate().addDays(365));

    // The user box starts on the last user by name, the series box on the first series.
    ui->cbUsuario->setSqlLista(QStringLiteral("select * from usuarios order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    // The list must be reread before it is inspected. The guard skips presetting when the query is
    // inactive or returns no rows. filasLeidas() - 1 is the last row read.
    ui->cbUsuario->releer();
    if (Consulta* l = ui->cbUsuario->lista(); l && l->activa() && !l->vacia())
        ui->cbUsuario->setClave(l->valorEn(l->filasLeidas() - 1, QStringLiteral("CODIGO")));
    const bool serie = conSerie(libro);
    ui->lbSerie->setVisible(serie);
    ui->cbSerie->setVisible(serie);
    if (serie) {
        ui->cbSerie->setSqlLista(QStringLiteral("SELECT *  FROM SERIE_FACTURACION ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                                 {QStringLiteral("DESCRIPCION")});
        ui->cbSerie->releer();
        if (Consulta* l = ui->cbSerie->lista(); l && l->activa() && !l->vacia())
            ui->cbSerie->setClave(l->valorEn(0, QStringLiteral("CODIGO")));
    }
    // The label names the second order that ConstruirSentenciaLibro uses when porFecha is false.
    ui->chkOrden->setText(serie ? QStringLiteral("Ordenado por número de factura") : QStringLiteral("Ordenado por número de expediente"));
    ui->gbFacturas->setVisible(libro == Libro::Iva);

    // Printing goes through ejecutarConAviso instead of calling btnImprimirClick directly.
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmLibros::~TfrmLibros() = default;

EditorFecha* TfrmLibros::edDesde() const { return ui->edDesde; }
EditorFecha* TfrmLibros::edHasta() const { return ui->edHasta; }
ComboBusqueda* TfrmLibros::cbUsuario() const { return ui->cbUsuario; }
ComboBusqueda* TfrmLibros::cbSerie() const { return ui->cbSerie; }
QLabel* TfrmLibros::lbSerie() const { return ui->lbSerie; }
QGroupBox* TfrmLibros::gbOrden() const { return ui->gbOrden; }
QRadioButton* TfrmLibros::chkFecha() const { return ui->chkFecha; }
QRadioButton* TfrmLibros::chkOrden() const { return ui->chkOrden; }
QGroupBox* TfrmLibros::gbFacturas() const { return ui->gbFacturas; }
QRadioButton* TfrmLibros::chkVentas() const { return ui->chkVentas; }
QRadioButton* TfrmLibros::chkCompras() const { return ui->chkCompras; }
QPushButton* TfrmLibros::btnImprimir() const { return ui->btnImprimir; }
QPushButton* TfrmLibros::btnCerrar() const { return ui->btnCerrar; }

// Reads the boxes at call time. The series is read only for books that have one, so for the others
// it stays null.
FiltroLibro TfrmLibros::filtro() const
{
    FiltroLibro f;
    f.libro = m_libro;
    f.tipoIrpf = TipoIrpf;
    f.desde = ui->edDesde->fecha();
    f.hasta = ui->edHasta->fecha();
    f.usuario = ui->cbUsuario->clave();
    if (conSerie(m_libro)) f.serie = ui->cbSerie->clave();
    // chkVentas is read even while its group is hidden; only the VAT book uses emitidas.
    f.emitidas = ui->chkVentas->isChecked();
    f.porFecha = ui->chkFecha->isChecked();
    return f;
}

// Builds the filter, runs the query into a data source, registers it under the book's data set
// name and opens the book's report. The dialog is not closed, so another range can be printed.
void TfrmLibros::btnImprimirClick()
{
    const FiltroLibro f = filtro();
    informe::FuentesInforme fuentes;
    fuentes.registrar(ConjuntoLibro(m_libro), DatosLibro(f));
    MostrarInforme(InformeLibro(f), fuentes);
}

// ---------------------------------------------------------------- procedures

void ListadoIrpf(const QString& tipo)
{
    // The dialog lives on the stack and exec() blocks until it closes. The same pattern holds for
    // every procedure below.
    TfrmLibros w(Libro::Irpf, tipo);
    w.exec();
}

void ListadoIva()
{
    TfrmLibros w(Libro::Iva);
    w.exec();
}

void ListadoProvision(const QString& tipo)
{
    // "P" selects provisions and anything else selects outlays. The caller's kind is passed on, so
    // cTipo and the title follow it.
    TfrmLibros w(tipo == QLatin1String("P") ? Libro::Provisiones : Libro::Suplidos, tipo);
    w.exec();
}

void ListadoGastos()
{
    TfrmLibros w(Libro::Gastos);
    w.exec();
}

void ListadoIngresos()
{
    TfrmLibros w(Libro::Ingresos);
    w.exec();
}
