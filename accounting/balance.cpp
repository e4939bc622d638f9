// The trial balance; see balance.h.
#include "balance.h"
#include "ui_balance.h"

#include "accounting/cuentas.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/util/utilidades.h"

#include <cmath>

namespace {

// An account box left empty reads as the lone dash.
QString codigoDe(const QString& texto)
{
    const QString t = Recortar(texto);
    return t == QLatin1String("-") ? QString() : t;
}

// A sum of whole cents as the database hands it (a double holding an integer).
Currency deCentimos(const QVariant& v)
{
    return Currency::deDiezmilesimas(static_cast<int64_t>(std::llround(v.toDouble())) * 100);
}

QVariant importe(const std::optional<Currency>& c) { return c ? QVariant::fromValue(*c) : QVariant(); }

} // namespace

QList<FilaSumasYSaldos> CalcularSumasYSaldos(const QDate& desde, const QDate& hasta, const QString& cuentaDesde,
                                             const QString& cuentaHasta)
{
    // A date bound goes into the statement only when the journal has lines beyond it: bounds
    // that select every line (the dialog's presets) would make the database walk the date index
    // over the whole journal instead of reading it straight through. Lines without a date are
    // left out either way.
    const QVariantMap limites{{QStringLiteral("DESDE"), fechaDesdeParametro(desde)}, {QStringLiteral("HASTA"), fechaHastaExclusiva(hasta)}};
    const QVariantMap fuera = dm->primeraFila(
        QStringLiteral("SELECT (SELECT FIRST 1 FECHA FROM DIARIO WHERE FECHA < :DESDE ORDER BY FECHA) AS ANTES,"
                       " (SELECT FIRST 1 FECHA FROM DIARIO WHERE FECHA >= :HASTA ORDER BY FECHA) AS DESPUES FROM RDB$DATABASE"),
        limites);
    QString fechas = QStringLiteral("D.FECHA IS NOT NULL");
    QVariantMap p;
    if (!fuera.value(QStringLiteral("ANTES")).isNull()) {
        fechas += QStringLiteral(" AND D.FECHA >= :DESDE");
        p.insert(QStringLiteral("DESDE"), limites.value(QStringLiteral("DESDE")));
    }
    if (!fuera.value(QStringLiteral("DESPUES")).isNull()) {
        fechas += QStringLiteral(" AND D.FECHA < :HASTA");
        p.insert(QStringLiteral("HASTA"), limites.value(QStringLiteral("HASTA")));
    }
    // Codes come from the lines themselves, so that accounts the chart lacks are not left out;
    // each line is taken in whole cents (halves away from zero), as the closing of the year takes
    // it, and the database adds those integers exactly.
    const QString lado = QStringLiteral(
        " SELECT TRIM(D.CUENTA_%1) AS CUENTA, %2 AS DEBE, %3 AS HABER, D.DESCRIPCION_CUENTA AS DESCRIPCION"
        " FROM DIARIO D WHERE ") + fechas + QStringLiteral(" AND TRIM(D.CUENTA_%1) NOT IN ('', '-')");
    const QString cero = QStringLiteral("CAST(0 AS DOUBLE PRECISION)");
    QString sql = QStringLiteral("SELECT L.CUENTA, MAX(C.DESCRIPCION) AS DESCRIPCION, MAX(L.DESCRIPCION) AS DESCRIPCION_DIARIO,"
                                 " SUM(L.DEBE) AS DEBE, SUM(L.HABER) AS HABER FROM (")
                  + lado.arg(QStringLiteral("DEBE"), QStringLiteral("ROUND(ROUND(D.IMPORTE_DEBE * 10000, 0) / 100, 0)"), cero)
                  + QStringLiteral(" UNION ALL")
                  + lado.arg(QStringLiteral("HABER"), cero, QStringLiteral("ROUND(ROUND(D.IMPORTE_HABER * 10000, 0) / 100, 0)"))
                  + QStringLiteral(") L LEFT JOIN CONTA_CUENTAS C ON C.CUENTA = L.CUENTA WHERE 1 = 1");
    const QString primera = codigoDe(cuentaDesde), ultima = codigoDe(cuentaHasta);
    if (!primera.isEmpty()) {
        sql += QStringLiteral(" AND L.CUENTA >= :CUENTA_DESDE");
        p.insert(QStringLiteral("CUENTA_DESDE"), primera);
    }
    if (!ultima.isEmpty()) {
        sql += QStringLiteral(" AND L.CUENTA <= :CUENTA_HASTA");
        p.insert(QStringLiteral("CUENTA_HASTA"), ultima);
    }
    sql += QStringLiteral(" GROUP BY L.CUENTA ORDER BY L.CUENTA");

    fb::Sentencia s(dm->datos, dm->transacion, sql);
    s.setParams(p);
    s.ejecutar();
    QList<FilaSumasYSaldos> r;
    while (s.siguiente()) {
        FilaSumasYSaldos f;
        f.cuenta = s.valor(0).toString();
        f.descripcion = s.valor(1).isNull() ? s.valor(2).toString() : s.valor(1).toString();
        f.debe = deCentimos(s.valor(3));
        f.haber = deCentimos(s.valor(4));
        if (f.haber > f.debe) {
            f.saldoDeudor = Currency();
            f.saldoAcreedor = f.haber - f.debe;
        } else if (f.debe > f.haber) {
            f.saldoDeudor = f.debe - f.haber;
            f.saldoAcreedor = Currency();
        }
        r.append(f);
    }
    return r;
}

informe::FuenteInforme FuenteSumasYSaldos(const QList<FilaSumasYSaldos>& filas)
{
    informe::FuenteInforme r({QStringLiteral("CUENTA"), QStringLiteral("DESCRIPCION"), QStringLiteral("Grupo"), QStringLiteral("Debe"),
                              QStringLiteral("Haber"), QStringLiteral("SaldoDeudor"), QStringLiteral("SaldoAcreedor")});
    for (const FilaSumasYSaldos& f : filas)
        r.anadirFila({f.cuenta, f.descripcion, f.grupo(), QVariant::fromValue(f.debe), QVariant::fromValue(f.haber),
                      importe(f.saldoDeudor), importe(f.saldoAcreedor)});
    return r;
}

// ---------------------------------------------------------------- the dialog

TfrmSumasYSaldos::TfrmSumasYSaldos(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSumasYSaldos>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSumasYSaldos"));
    ui->edDesde->setFecha(QDate(1950, 1, 1));
    ui->edHasta->setFecha(QDate::currentDate().addDays(365));
    ui->edCuentaDesde->setSelector(SelectorCuentaTodas());
    ui->edCuentaHasta->setSelector(SelectorCuentaTodas());
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { btnImprimirClick(); }); });
    connect(ui->btnCerrar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmSumasYSaldos::~TfrmSumasYSaldos() = default;

EditorFecha* TfrmSumasYSaldos::edDesde() const { return ui->edDesde; }
EditorFecha* TfrmSumasYSaldos::edHasta() const { return ui->edHasta; }
EditorCuenta* TfrmSumasYSaldos::edCuentaDesde() const { return ui->edCuentaDesde; }
EditorCuenta* TfrmSumasYSaldos::edCuentaHasta() const { return ui->edCuentaHasta; }
QPushButton* TfrmSumasYSaldos::btnImprimir() const { return ui->btnImprimir; }
QPushButton* TfrmSumasYSaldos::btnCerrar() const { return ui->btnCerrar; }

QList<FilaSumasYSaldos> TfrmSumasYSaldos::filas() const
{
    return CalcularSumasYSaldos(ui->edDesde->fecha(), ui->edHasta->fecha(), ui->edCuentaDesde->vacia() ? QString() : ui->edCuentaDesde->cuenta(),
                                ui->edCuentaHasta->vacia() ? QString() : ui->edCuentaHasta->cuenta());
}

void TfrmSumasYSaldos::btnImprimirClick()
{
    informe::FuentesInforme fuentes;
    fuentes.registrar(QStringLiteral("fsImprimirSumas"), FuenteSumasYSaldos(filas()));
    MostrarInforme(QStringLiteral("sumasysaldos.fr3"), fuentes);
}

void SumasYSaldos()
{
    TfrmSumasYSaldos w;
    w.exec();
}
