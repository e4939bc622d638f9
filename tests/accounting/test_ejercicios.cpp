// Fiscal years over a real database: what the closing writes for a year's movements, the life of
// a year through the main window's commands (create, close, undo, close again, activate, open),
// the refusals with their messages, and operations that fail half-way leaving nothing behind.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "accounting/cuadre.h"

#include "accounting/ejercicios.h"
#include "accounting/ejercicios_dialogos.h"
#include "app/mainform.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "core/util/apuntes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const LineaCierre& l, std::ostream* os)
{
    *os << (l.alDebe ? "D " : "H ") << l.cuenta.toStdString() << ' ' << l.importe.aTexto(4).toStdString();
}

namespace {

const int Y = QDate::currentDate().year();

Currency eur(const char* texto) { return Currency::deTexto(QString::fromLatin1(texto)); }

// ---------------------------------------------------------------- a year's journal

// The chart holds these; 430-0000099 and 705-0000001 are posted to without being in it (billing
// posts to client accounts before they reach the chart).
const char* const kPlan[] = {"430-0000001", "472-0000021", "477-0000021", "572-0000001",
                             "600-0000001", "699-0000005", "700-0000001"};

struct Linea {
    int asiento;
    const char* debe;
    const char* haber;
    const char* importe;
};

// Sales, a purchase, a collection, a refund on income, an expense at the top of group 6 and an
// income account missing from the chart.
const Linea kDiario[] = {
    {1, "430-0000001", "-", "1210.00"}, {1, "-", "700-0000001", "1000.00"}, {1, "-", "477-0000021", "210.00"},
    {2, "600-0000001", "-", "400.00"},  {2, "472-0000021", "-", "84.00"},    {2, "-", "572-0000001", "484.00"},
    {3, "572-0000001", "-", "1210.00"}, {3, "-", "430-0000001", "1210.00"},
    {4, "700-0000001", "-", "50.00"},   {4, "-", "572-0000001", "50.00"},
    {5, "699-0000005", "-", "10.00"},   {5, "-", "572-0000001", "10.00"},
    {6, "430-0000099", "-", "100.00"},  {6, "-", "705-0000001", "100.00"},
};
constexpr int kLineas = static_cast<int>(std::size(kDiario));

void cargarPlan()
{
    for (const char* c : kPlan)
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, :D)", {{"C", c}, {"D", QString("CUENTA ") + c}});
}

// One line as any writer of the journal leaves it, also on an account the chart lacks (as billing
// of earlier versions did).
void lineaDirecta(int asiento, const QString& debe, const QString& haber, const QDate& fecha, Currency importe,
                  const QString& comentario = "Minuta")
{
    const bool alDebe = debe != "-";
    dm->ejecutar("INSERT INTO DIARIO (CODIGO, ASIENTO, CODUSUARIO, FECHA, CUENTA_DEBE, CUENTA_HABER, COMENTARIOS, IMPORTE_DEBE,"
                 " IMPORTE_HABER, ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO, DESCRIPCION_CUENTA)"
                 " VALUES (GEN_ID(GEN_DIARIO, 1), :A, 0, :F, :D, :H, :C, :ID, :IH, :Y, :Y, 'S', :DC)",
                 {{"A", asiento}, {"F", fecha}, {"D", alDebe ? QVariant(debe) : QVariant()},
                  {"H", alDebe ? QVariant() : QVariant(haber)}, {"C", comentario},
                  {"ID", QVariant::fromValue(alDebe ? importe : Currency())},
                  {"IH", QVariant::fromValue(alDebe ? Currency() : importe)}, {"Y", fecha.year()},
                  {"DC", "CUENTA " + (alDebe ? debe : haber)}});
}

void cargarDiario(int ano)
{
    for (const Linea& l : kDiario) lineaDirecta(l.asiento, l.debe, l.haber, QDate(ano, 6, 15), eur(l.importe));
}

QList<QVariantMap> filas(const QString& sql, const QVariantMap& params = {}, Tdm& modulo = *dm)
{
    fb::Sentencia s(modulo.datos, modulo.transacion, sql);
    s.setParams(params);
    s.ejecutar();
    QList<QVariantMap> r;
    while (s.siguiente()) r.append(s.fila());
    return r;
}

// The lines of one entry kind in a journal table, as the closing plan describes lines.
QList<LineaCierre> lineasDe(const QString& tabla, const QString& comentario, int ejercicio)
{
    QList<LineaCierre> r;
    for (const QVariantMap& f : filas("SELECT * FROM " + tabla + " WHERE COMENTARIOS = :C AND EJERCICIO_CONTABLE = :E ORDER BY CODIGO",
                                      {{"C", comentario}, {"E", ejercicio}})) {
        const bool debe = !f["CUENTA_DEBE"].isNull();
        r.append({(debe ? f["CUENTA_DEBE"] : f["CUENTA_HABER"]).toString().trimmed(), debe,
                  Currency::deDouble((debe ? f["IMPORTE_DEBE"] : f["IMPORTE_HABER"]).toDouble())});
    }
    return r;
}

// Debits minus credits of lines, exactly.
Currency saldo(const QList<LineaCierre>& lineas)
{
    Currency s;
    for (const LineaCierre& l : lineas) s += l.alDebe ? l.importe : -l.importe;
    return s;
}

// Each account's balance over the year's lines in DIARIO, in cents, leaving out accounts at nothing.
QMap<QString, Currency> saldosNoNulos(int ejercicio)
{
    QMap<QString, Currency> r;
    for (const QVariantMap& f : filas("SELECT * FROM DIARIO WHERE EJERCICIO_CONTABLE = :E", {{"E", ejercicio}})) {
        if (!f["CUENTA_DEBE"].isNull()) r[f["CUENTA_DEBE"].toString().trimmed()] += Currency::deDouble(f["IMPORTE_DEBE"].toDouble());
        if (!f["CUENTA_HABER"].isNull()) r[f["CUENTA_HABER"].toString().trimmed()] -= Currency::deDouble(f["IMPORTE_HABER"].toDouble());
    }
    for (auto it = r.begin(); it != r.end();) it = it.value().esCero() ? r.erase(it) : std::next(it);
    return r;
}

QMap<int, int> lineasPorAno(const QString& tabla, Tdm& modulo)
{
    QMap<int, int> r;
    for (const QVariantMap& f : filas("SELECT EJERCICIO_CONTABLE AS E, COUNT(*) AS N FROM " + tabla + " GROUP BY 1", {}, modulo))
        r[f["E"].toInt()] = f["N"].toInt();
    return r;
}

// Years with their flags as "2024:SN" (active, closed), as another workstation reads them.
QStringList ejercicios(Tdm& modulo)
{
    QStringList r;
    for (const QVariantMap& f : filas("SELECT * FROM EJERCICIOS ORDER BY EJERCICIO", {}, modulo))
        r << QString("%1:%2%3").arg(f["EJERCICIO"].toInt()).arg(f["ACTIVADO"].toString(), f["CERRADO"].toString());
    return r;
}

// What a snapshot of the journal compares by: every column of every line.
QList<QVariantMap> diarioCompleto() { return filas("SELECT * FROM DIARIO ORDER BY CODIGO"); }

void ejecutarOrden(TMainForm& w, const char* orden)
{
    const QList<QAction*> a = w.acciones(orden);
    ASSERT_FALSE(a.isEmpty()) << orden;
    ASSERT_TRUE(a.first()->isEnabled()) << orden;
    a.first()->trigger();
}

// The list of years: `accion` runs on it once shown.
void enLista(const std::function<void(TfrmEjercicios*)>& accion)
{
    prueba::alAparecer<TfrmEjercicios>(accion);
}

// A child window that accepts or refuses to close.
class Hija : public QWidget {
public:
    Hija(const QString& nombre, bool deja) : m_deja(deja) { setObjectName(nombre); }
    void closeEvent(QCloseEvent* e) override { m_deja ? e->accept() : e->ignore(); }

private:
    bool m_deja;
};

void elegirAno(TfrmEjercicios* f, int ano)
{
    ASSERT_TRUE(f->qryEjercicios->localizar("EJERCICIO", ano)) << ano;
    f->btnAceptar()->click();
}

} // namespace

// ---------------------------------------------------------------- the closing plan

TEST(PlanCierre, LineasDeRegularizacionYCierre)
{
    struct Caso {
        const char* nombre;
        QList<SaldoCuenta> saldos;
        QList<LineaCierre> regularizacion;
        QList<LineaCierre> cierre;
    };
    const Caso casos[] = {
        {"beneficio: ingresos 1.000 y gastos 400",
         {{"572-0000001", eur("1000"), eur("400")}, {"600-0000001", eur("400"), {}}, {"700-0000001", {}, eur("1000")}},
         {{"700-0000001", true, eur("1000")}, {"600-0000001", false, eur("400")}, {"129-0000000", false, eur("600")}},
         {{"129-0000000", true, eur("600")}, {"572-0000001", false, eur("600")}}},
        {"pérdida",
         {{"572-0000001", eur("100"), eur("400")}, {"600-0000001", eur("400"), {}}, {"700-0000001", {}, eur("100")}},
         {{"700-0000001", true, eur("100")}, {"600-0000001", false, eur("400")}, {"129-0000000", true, eur("300")}},
         {{"129-0000000", false, eur("300")}, {"572-0000001", true, eur("300")}}},
        // Equal income and expenses still post a nil result.
        {"resultado nulo",
         {{"600-0000001", eur("250"), {}}, {"700-0000001", {}, eur("250")}},
         {{"700-0000001", true, eur("250")}, {"600-0000001", false, eur("250")}, {"129-0000000", false, {}}},
         {}},
        // Refunds on income and credits on expenses are netted: both accounts end at nothing.
        {"devoluciones en ingresos y abonos en gastos",
         {{"572-0000001", eur("1500"), eur("300")}, {"600-0000001", eur("100"), eur("400")}, {"700-0000001", eur("100"), eur("1000")}},
         {{"700-0000001", true, eur("900")}, {"600-0000001", true, eur("300")}, {"129-0000000", false, eur("1200")}},
         {{"129-0000000", true, eur("1200")}, {"572-0000001", false, eur("1200")}}},
        // A group is its first three digits: codes above ...-0000000 belong to it.
        {"subcuentas altas de los grupos 6 y 7",
         {{"699-9999999", eur("10"), {}}, {"799-0000001", {}, eur("30")}, {"800-0000001", eur("20"), {}}},
         {{"799-0000001", true, eur("30")}, {"699-9999999", false, eur("10")}, {"129-0000000", false, eur("20")}},
         {{"129-0000000", true, eur("20")}, {"800-0000001", false, eur("20")}}},
        // Accounts that end the year at nothing get no closing line.
        {"cuentas saldadas",
         {{"430-0000001", eur("121"), eur("121")}, {"572-0000001", eur("121"), eur("121")}},
         {{"129-0000000", false, {}}},
         {}},
        // The result joins what 129 already holds.
        {"la 129 con saldo anterior",
         {{"129-0000000", {}, eur("75")}, {"113-0000000", eur("75"), {}}, {"700-0000001", {}, eur("25")}, {"572-0000001", eur("25"), {}}},
         {{"700-0000001", true, eur("25")}, {"129-0000000", false, eur("25")}},
         {{"113-0000000", false, eur("75")}, {"129-0000000", true, eur("100")}, {"572-0000001", false, eur("25")}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const PlanCierre p = PlanificarCierre(c.saldos);
        EXPECT_EQ(p.regularizacion, c.regularizacion);
        EXPECT_EQ(p.cierre, c.cierre);
        EXPECT_EQ(saldo(p.regularizacion), Currency());
        EXPECT_EQ(saldo(p.cierre), Currency());
    }
}

TEST(SaldosEjercicio, CadaLineaEnCentimosYSoloLasDelAno)
{
    BaseDatosPrueba bd;
    // Half a cent rounds away from zero line by line: 3 x 0.005 is 0.03, not 0.015 -> 0.02.
    for (int i = 0; i < 3; ++i) lineaDirecta(1, "572-0000001", "-", QDate(Y, 3, 1), eur("0.005"));
    lineaDirecta(1, "-", "572-0000001", QDate(Y, 3, 1), eur("0.0149"));
    lineaDirecta(2, "-", "430-0000099", QDate(Y, 3, 1), eur("12.34"));
    lineaDirecta(3, "572-0000001", "-", QDate(Y - 1, 3, 1), eur("99"));
    const QList<SaldoCuenta> s = SaldosEjercicio(Y);
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].cuenta, "430-0000099");
    EXPECT_EQ(s[0].haber, eur("12.34"));
    EXPECT_EQ(s[1].cuenta, "572-0000001");
    EXPECT_EQ(s[1].debe, eur("0.03"));
    EXPECT_EQ(s[1].haber, eur("0.01"));
}

// ---------------------------------------------------------------- a year's life

TEST(Ejercicios, CicloDeVidaDesdeLaVentanaPrincipal)
{
    BaseDatosPrueba bd;
    cargarPlan();
    cargarDiario(Y);
    auto otra = bd.segundaConexion();
    TMainForm w;
    w.panelejercicio();

    const QString pregunta = "¿Está seguro de realizar el cierre de ejercicio?";
    const auto cerrar = [](TMainForm& v) {
        prueba::alAparecer<TfrmCierreEjercicio>([](TfrmCierreEjercicio* f) {
            EXPECT_EQ(f->edEjercicio()->text(), QString::number(Y));
            EXPECT_TRUE(f->edEjercicio()->isReadOnly());
            f->btnCerrar()->click();
        });
        ejecutarOrden(v, "acCierreEjercicio");
    };
    const auto activar = [](int ano) {
        return [ano](TMainForm& v) {
            enLista([ano](TfrmEjercicios* f) { elegirAno(f, ano); });
            ejecutarOrden(v, "acGestionEjercicios");
        };
    };
    QList<QVariantMap> antesDelCierre, trasCierre;

    struct Paso {
        const char* nombre;
        std::function<void(TMainForm&)> accion;
        QList<int> respuestas;
        QStringList mensajes;
        QStringList ejercicios; // as another workstation reads them afterwards
        QMap<int, int> diario, historico;
        QString panel;
        std::function<void()> comprobar = {};
    };
    const QString abierto = "EJERCICIO CONTABLE: " + QString::number(Y);
    const QString cerrado = abierto + " *CERRADO*";
    const QString y = QString::number(Y), y1 = QString::number(Y + 1);
    const Paso pasos[] = {
        {"alta del año siguiente desde la lista",
         [](TMainForm& v) {
             enLista([](TfrmEjercicios* f) {
                 prueba::alAparecer<TfrmAltaEjercicio>([](TfrmAltaEjercicio* a) {
                     EXPECT_EQ(a->edAno()->value(), Y);
                     EXPECT_EQ(a->edAnoImportar()->value(), Y - 1);
                     EXPECT_FALSE(a->edAnoImportar()->isEnabled());
                     a->edAno()->setValue(Y + 1);
                     a->chkImportar()->setChecked(true);
                     EXPECT_TRUE(a->edAnoImportar()->isEnabled());
                     a->edAnoImportar()->setValue(Y);
                     a->btnAlta()->click();
                 });
                 f->FlaTcxButton4()->click();
                 // The list shows the new year; choosing the active one leaves without a change.
                 EXPECT_EQ(f->qryEjercicios->totalFilas(), 2);
                 elegirAno(f, Y);
             });
             ejecutarOrden(v, "acGestionEjercicios");
         },
         {mrOk},
         {"El nuevo ejercicio se ha creado correctamente"},
         {y + ":SN", y1 + ":NN"},
         {{Y, kLineas}},
         {},
         abierto,
         // Importing brought into the chart the accounts the year's lines use that it lacked.
         [] {
             EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM CONTA_CUENTAS WHERE CUENTA IN ('430-0000099', '705-0000001')").toInt(), 2);
         }},
        {"cierre", cerrar, {mrSi, mrOk}, {pregunta, "Cierre realizado correctamente"}, {y + ":SS", y1 + ":NN"},
         {{Y, kLineas + 10}}, {}, cerrado,
         [&] {
             // Income 950 + 100, expenses 400 + 10: a profit of 640 on 129.
             const QList<LineaCierre> r = lineasDe("DIARIO", kComentarioRegularizacion, Y);
             ASSERT_FALSE(r.isEmpty());
             EXPECT_EQ(r.last(), (LineaCierre{"129-0000000", false, eur("640")}));
             EXPECT_EQ(saldo(r), Currency());
             EXPECT_EQ(saldo(lineasDe("DIARIO", kComentarioCierre, Y)), Currency());
             // Every account of the year, those missing from the chart too, ends at nothing.
             EXPECT_TRUE(saldosNoNulos(Y).isEmpty()) << saldosNoNulos(Y).firstKey().toStdString();
             // Each entry has its own number and the year's date.
             const auto f = filas("SELECT DISTINCT ASIENTO, FECHA FROM DIARIO WHERE COMENTARIOS <> 'Minuta'");
             ASSERT_EQ(f.size(), 2);
             EXPECT_EQ(f[0]["FECHA"].toDateTime(), QDateTime(QDate(Y, 12, 31), QTime(0, 0)));
             EXPECT_GT(f[0]["ASIENTO"].toInt(), 6);
             EXPECT_NE(f[0]["ASIENTO"], f[1]["ASIENTO"]);
         }},
        {"deshacer el cierre", [](TMainForm& v) { ejecutarOrden(v, "acDeshacerCierre"); }, {mrSi, mrOk},
         {"¿Está seguro de eliminar el cierre de ejercicio?", "El cierre del ejercicio se ha eliminado"},
         {y + ":SN", y1 + ":NN"}, {{Y, kLineas}}, {}, abierto,
         [&] { EXPECT_EQ(diarioCompleto(), antesDelCierre); }},
        {"cerrar otra vez", cerrar, {mrSi, mrOk}, {pregunta, "Cierre realizado correctamente"}, {y + ":SS", y1 + ":NN"},
         {{Y, kLineas + 10}}, {}, cerrado, [&] { trasCierre = diarioCompleto(); }},
        {"activar el año siguiente", activar(Y + 1), {mrOk}, {"El ejercicio activado es el " + y1},
         {y + ":NS", y1 + ":SN"}, {}, {{Y, kLineas + 10}}, "EJERCICIO CONTABLE: " + y1},
        {"asiento de apertura",
         [](TMainForm& v) {
             prueba::alAparecer<TfrmApertura>([](TfrmApertura* f) {
                 EXPECT_EQ(f->edAno()->value(), Y - 1);
                 f->edAno()->setValue(Y);
                 f->btnGenerar()->click();
             });
             ejecutarOrden(v, "acAsientoApertura");
         },
         {mrOk}, {"El asiento de apertura se ha generado correctamente"}, {y + ":NS", y1 + ":SN"},
         {{Y + 1, 5}}, {{Y, kLineas + 10}}, "EJERCICIO CONTABLE: " + y1,
         [] {
             // The opening is the closing entry of the earlier year with its sides turned.
             QList<LineaCierre> esperadas = lineasDe("DIARIO_HISTORICO", kComentarioCierre, Y);
             for (LineaCierre& l : esperadas) l.alDebe = !l.alDebe;
             QList<LineaCierre> apertura = lineasDe("DIARIO", kComentarioApertura, Y + 1);
             const auto porCuenta = [](const LineaCierre& a, const LineaCierre& b) { return a.cuenta < b.cuenta; };
             std::sort(esperadas.begin(), esperadas.end(), porCuenta);
             std::sort(apertura.begin(), apertura.end(), porCuenta);
             EXPECT_EQ(apertura, esperadas);
             const auto f = filas("SELECT DISTINCT ASIENTO, FECHA, ASIENTODIRECTO, CODUSUARIO FROM DIARIO");
             ASSERT_EQ(f.size(), 1);
             EXPECT_EQ(f[0]["FECHA"].toDateTime(), QDateTime(QDate(Y + 1, 1, 1), QTime(0, 0)));
             EXPECT_EQ(f[0]["ASIENTODIRECTO"].toString(), "S");
             EXPECT_EQ(f[0]["CODUSUARIO"].toInt(), 0);
         }},
        {"segunda apertura", [](TMainForm& v) { ejecutarOrden(v, "acAsientoApertura"); }, {mrOk},
         {"La operación no se puede realizar porque ya existe el asiento \r\nde apertura"}, {y + ":NS", y1 + ":SN"},
         {{Y + 1, 5}}, {{Y, kLineas + 10}}, "EJERCICIO CONTABLE: " + y1},
        {"volver al año cerrado", activar(Y), {mrOk}, {"El ejercicio activado es el " + y}, {y + ":SS", y1 + ":NN"},
         {{Y, kLineas + 10}}, {{Y + 1, 5}}, cerrado,
         // The lines went to the other journal and came back whole, keys and every column.
         [&] { EXPECT_EQ(diarioCompleto(), trasCierre); }},
        {"cerrado no se cierra otra vez", [](TMainForm& v) { ejecutarOrden(v, "acCierreEjercicio"); }, {mrOk},
         {"El ejercicio ya está cerrado"}, {y + ":SS", y1 + ":NN"}, {{Y, kLineas + 10}}, {{Y + 1, 5}}, cerrado},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        if (QString(p.nombre) == "cierre") antesDelCierre = diarioCompleto();
        Respuestas r;
        for (int a : p.respuestas) r << a;
        p.accion(w);
        EXPECT_EQ(r.textos(), p.mensajes);
        // Done and durable: another workstation sees it.
        EXPECT_EQ(ejercicios(*otra), p.ejercicios);
        EXPECT_EQ(lineasPorAno("DIARIO", *otra), p.diario);
        EXPECT_EQ(lineasPorAno("DIARIO_HISTORICO", *otra), p.historico);
        EXPECT_EQ(w.panel(4)->text(), p.panel);
        if (p.comprobar) p.comprobar();
        prueba::comprobarCuadre();
    }
    otra->desconectar();
}

// ---------------------------------------------------------------- refusals

TEST(Ejercicios, Rechazos)
{
    struct Caso {
        const char* nombre;
        QStringList preparar; // statements run first
        std::function<void()> accion;
        QStringList mensajes; // every one answered Ok unless it asks
        QList<int> respuestas;
        QStringList ejercicios;
        int lineas; // lines in DIARIO afterwards
    };
    const QString y = QString::number(Y), y1 = QString::number(Y - 1);
    const QString anterior = QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (77, %1, 'N', 'S')").arg(Y - 1);
    const auto alta = [](int ano, bool importar, int de) {
        return [=] {
            prueba::alAparecer<TfrmAltaEjercicio>([=](TfrmAltaEjercicio* a) {
                a->edAno()->setValue(ano);
                a->chkImportar()->setChecked(importar);
                a->edAnoImportar()->setValue(de);
                a->btnAlta()->click();
                // A refused year leaves the window open, the year box focused.
                EXPECT_TRUE(a->isVisible());
                a->btnCancelar()->click();
            });
            AltaEjercicio();
        };
    };
    const auto apertura = [](int origen) {
        return [=] {
            prueba::alAparecer<TfrmApertura>([=](TfrmApertura* a) {
                a->edAno()->setValue(origen);
                a->btnGenerar()->click();
                EXPECT_TRUE(a->isVisible());
                a->btnCancelar()->click();
            });
            AsientoApertura();
        };
    };
    const auto cierre = [] {
        prueba::alAparecer<TfrmCierreEjercicio>([](TfrmCierreEjercicio* c) {
            c->btnCerrar()->click();
            if (c->isVisible()) c->btnCancelar()->click();
        });
        CierreEjercicio();
    };
    const Caso casos[] = {
        {"alta de un año que ya existe", {}, alta(Y, false, 0), {"El ejercicio no se puede crear porque ya existe"}, {},
         {y + ":SN"}, 0},
        {"importar del mismo año", {}, alta(Y + 1, true, Y + 1),
         {"No se puede importar de un ejercicio igual o posterior al que está creado"}, {}, {y + ":SN"}, 0},
        {"importar de un año posterior", {}, alta(Y + 1, true, Y + 2),
         {"No se puede importar de un ejercicio igual o posterior al que está creado"}, {}, {y + ":SN"}, 0},
        {"apertura del mismo año", {anterior}, apertura(Y),
         {"No se puede importar de un ejercicio igual o posterior al ejercicio actual"}, {}, {y1 + ":NS", y + ":SN"}, 0},
        // Nothing to open from: a year without lines writes nothing and says so.
        {"apertura de un año sin saldos", {anterior}, apertura(Y - 1),
         {"No se ha generado el asiento de apertura porque el ejercicio " + y1 + " no tiene saldos"}, {},
         {y1 + ":NS", y + ":SN"}, 0},
        // A year that was never created has nothing to open from either.
        {"apertura de un año que no existe", {}, apertura(Y - 1),
         {"No se ha generado el asiento de apertura porque no existe el ejercicio " + y1}, {}, {y + ":SN"}, 0},
        {"apertura en un año cerrado", {"UPDATE EJERCICIOS SET CERRADO = 'S'"}, [] { AsientoApertura(); },
         {"La operación no se puede realizar porque el ejercicio está cerrado"}, {}, {y + ":SS"}, 0},
        // The existing opening is found before the closed year, also after the closing.
        {"segunda apertura tras el cierre",
         {QString("INSERT INTO DIARIO (CODIGO, ASIENTO, ASIENTODIRECTO, EJERCICIO_CONTABLE, COMENTARIOS, CLASE_ASIENTO) VALUES (900, 1, 'S', %1, 'Asiento de Apertura', 'A')").arg(Y),
          "UPDATE EJERCICIOS SET CERRADO = 'S'"},
         [] { AsientoApertura(); },
         {"La operación no se puede realizar porque ya existe el asiento \r\nde apertura"}, {}, {y + ":SS"}, 1},
        {"cierre de un año cerrado", {"UPDATE EJERCICIOS SET CERRADO = 'S'"}, [] { CierreEjercicio(); },
         {"El ejercicio ya está cerrado"}, {}, {y + ":SS"}, 0},
        {"cierre no confirmado", {}, cierre, {"¿Está seguro de realizar el cierre de ejercicio?"}, {mrNo}, {y + ":SN"}, 0},
        {"sin año activo", {"UPDATE EJERCICIOS SET ACTIVADO = 'N'"}, [] { CierreEjercicio(); },
         {"No hay ningún ejercicio contable activo"}, {}, {y + ":NN"}, 0},
        {"apertura sin año activo", {"UPDATE EJERCICIOS SET ACTIVADO = 'N'"}, [] { AsientoApertura(); },
         {"No hay ningún ejercicio contable activo"}, {}, {y + ":NN"}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        for (const QString& s : c.preparar) dm->ejecutar(s);
        Respuestas r;
        if (c.respuestas.isEmpty())
            for (int i = 0; i < c.mensajes.size(); ++i) r << mrOk;
        for (int a : c.respuestas) r << a;
        c.accion();
        EXPECT_EQ(r.textos(), c.mensajes);
        EXPECT_EQ(ejercicios(*dm), c.ejercicios);
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), c.lineas);
        prueba::comprobarCuadre();
    }
}

TEST(Ejercicios, ListaDeAnos)
{
    BaseDatosPrueba bd;
    const QString y = QString::number(Y);
    // Lines of the year that goes (still in DIARIO) and of one that stays (in the other journal),
    // written before that one was closed.
    lineaDirecta(1, "572-0000001", "-", QDate(Y - 1, 5, 5), eur("5"));
    lineaDirecta(1, "572-0000001", "-", QDate(Y - 2, 5, 5), eur("7"));
    dm->ejecutar("INSERT INTO DIARIO_HISTORICO SELECT * FROM DIARIO WHERE EJERCICIO_CONTABLE = :E", {{"E", Y - 2}});
    dm->ejecutar("DELETE FROM DIARIO WHERE EJERCICIO_CONTABLE = :E", {{"E", Y - 2}});
    dm->ejecutar(QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (20, %1, 'N', 'S')").arg(Y - 2));
    dm->ejecutar(QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (21, %1, 'N', 'N')").arg(Y - 1));
    const QString borrar = "ATENCION: Si elimina el ejercicio contable eliminará todos los \r\nmovimientos de dicho ejercicio, ¿Está seguro de continuar?";

    {
        Respuestas r({mrNo, mrSi, mrOk, mrSi, mrOk, mrSi, mrOk});
        bool vista = false;
        prueba::alAparecer<TfrmEjercicios>(
            [&](TfrmEjercicios* f) {
                // The list opens on the active year, ordered by year, and cannot be left but by choosing.
                EXPECT_EQ(f->qryEjercicios->campo("EJERCICIO").entero(), Y);
                EXPECT_EQ(f->qryEjercicios->valorEn(0, "EJERCICIO").toInt(), Y - 2);
                EXPECT_EQ(f->btnAceptar()->toolTip(), "Selecciona el ejercicio marcado");
                EXPECT_EQ(f->FlaTcxButton1()->toolTip(), "Elimina el ejercicio seleccionado");
                EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
                f->reject();
                f->close();
                EXPECT_TRUE(f->isVisible());
                // Deleting: the question comes first, then the closed and active refusals.
                f->qryEjercicios->localizar("EJERCICIO", Y - 1);
                f->FlaTcxButton1()->click(); // answered No
                f->qryEjercicios->localizar("EJERCICIO", Y - 2);
                f->FlaTcxButton1()->click();
                f->qryEjercicios->localizar("EJERCICIO", Y);
                f->FlaTcxButton1()->click();
                EXPECT_EQ(f->qryEjercicios->totalFilas(), 3);
                f->qryEjercicios->localizar("EJERCICIO", Y - 1);
                f->FlaTcxButton1()->click();
                EXPECT_EQ(f->qryEjercicios->totalFilas(), 2);
                elegirAno(f, Y);
            },
            &vista);
        GestionEjercicios();
        EXPECT_TRUE(vista);
        EXPECT_EQ(r.textos(), QStringList({borrar, borrar,
                                           "No se puede eliminar el ejercicio porque está cerrado, si desea \r\neliminarlo debe abrirlo antes",
                                           borrar, "No se puede eliminar el ejercicio porque está activado", borrar,
                                           "El ejercicio se ha eliminado correctamente"}));
        EXPECT_EQ(r.mostrados()[2].tipo, int(mtAtencion));
        EXPECT_EQ(ejercicios(*dm), QStringList({QString::number(Y - 2) + ":NS", y + ":SN"}));
        // The deleted year's lines went with it; the others stay where they were.
        EXPECT_EQ(lineasPorAno("DIARIO", *dm), (QMap<int, int>{}));
        EXPECT_EQ(lineasPorAno("DIARIO_HISTORICO", *dm), (QMap<int, int>{{Y - 2, 1}}));
    }

    // With no year at all the list refuses to close.
    dm->ejecutar("DELETE FROM EJERCICIOS");
    Respuestas r2({mrOk, mrOk});
    prueba::alAparecer<TfrmEjercicios>([&](TfrmEjercicios* f) {
        f->btnAceptar()->click();
        EXPECT_TRUE(f->isVisible());
        CrearEjercicio(Y, 0);
        f->abrir();
        elegirAno(f, Y);
    });
    GestionEjercicios();
    EXPECT_EQ(r2.textos(), QStringList({"Debe dar de alta un ejercicio contable", "El ejercicio activado es el " + y}));
    // The year created meanwhile was chosen and so became the active one.
    EXPECT_EQ(ejercicios(*dm), QStringList({y + ":SN"}));
}

TEST(Ejercicios, ElegirElAnoActivoNoMueveNada)
{
    BaseDatosPrueba bd;
    lineaDirecta(1, "572-0000001", "-", QDate(Y - 1, 5, 5), eur("5"));
    Respuestas r;
    prueba::alAparecer<TfrmEjercicios>([](TfrmEjercicios* f) { elegirAno(f, Y); });
    GestionEjercicios();
    EXPECT_TRUE(r.textos().isEmpty());
    EXPECT_EQ(lineasPorAno("DIARIO", *dm), (QMap<int, int>{{Y - 1, 1}}));
}

// An opening from a year that was never closed carries that year's result to 129 and balances.
TEST(Ejercicios, AperturaDeUnAnoSinCerrar)
{
    BaseDatosPrueba bd;
    cargarPlan();
    dm->ejecutar(QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (30, %1, 'N', 'N')").arg(Y - 1));
    cargarDiario(Y - 1);
    ActivarEjercicio(Y);
    EXPECT_EQ(GenerarAsientoApertura(Y, Y - 1).lineas, 5);
    const QList<LineaCierre> a = lineasDe("DIARIO", kComentarioApertura, Y);
    EXPECT_EQ(saldo(a), Currency());
    EXPECT_TRUE(a.contains(LineaCierre{"129-0000000", false, eur("640")}));
    EXPECT_TRUE(a.contains(LineaCierre{"572-0000001", true, eur("666")}));
    EXPECT_TRUE(a.contains(LineaCierre{"430-0000099", true, eur("100")}));
    for (const LineaCierre& l : a) EXPECT_NE(l.cuenta.left(1), "6") << l.cuenta.toStdString();
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- failures half-way

TEST(Ejercicios, UnFalloAMitadNoDejaNada)
{
    struct Caso {
        const char* nombre;
        const char* disparador; // makes one of the operation's later writes fail
        std::function<void()> accion;
        QList<int> respuestas;  // before the error message
    };
    const Caso casos[] = {
        {"cierre: falla una línea del asiento de cierre",
         "CREATE TRIGGER FALLO FOR DIARIO BEFORE INSERT AS BEGIN IF (NEW.COMENTARIOS = 'Asiento de Cierre' AND "
         "NEW.CUENTA_HABER = '572-0000001') THEN EXCEPTION E_CUENTA_EN_DIARIO; END",
         [] {
             prueba::alAparecer<TfrmCierreEjercicio>([](TfrmCierreEjercicio* c) {
                 c->btnCerrar()->click();
                 EXPECT_TRUE(c->isVisible());
                 c->btnCancelar()->click();
             });
             CierreEjercicio();
         },
         {mrSi}},
        {"activación: falla el paso al histórico",
         "CREATE TRIGGER FALLO FOR DIARIO_HISTORICO BEFORE INSERT AS BEGIN EXCEPTION E_CUENTA_EN_DIARIO; END",
         [] {
             prueba::alAparecer<TfrmEjercicios>([](TfrmEjercicios* f) {
                 elegirAno(f, Y + 1);
                 EXPECT_TRUE(f->isVisible());
                 elegirAno(f, Y);
             });
             GestionEjercicios();
         },
         {}},
        {"apertura: falla una línea",
         "CREATE TRIGGER FALLO FOR DIARIO BEFORE INSERT AS BEGIN IF (NEW.COMENTARIOS = 'Asiento de Apertura' AND "
         "NEW.CUENTA_DEBE = '572-0000001') THEN EXCEPTION E_CUENTA_EN_DIARIO; END",
         [] {
             prueba::alAparecer<TfrmApertura>([](TfrmApertura* a) {
                 a->edAno()->setValue(Y - 1);
                 a->btnGenerar()->click();
                 EXPECT_TRUE(a->isVisible());
                 a->btnCancelar()->click();
             });
             AsientoApertura();
         },
         {}},
        {"borrado: falla el borrado del histórico",
         "CREATE TRIGGER FALLO FOR DIARIO_HISTORICO BEFORE DELETE AS BEGIN EXCEPTION E_CUENTA_EN_DIARIO; END",
         [] {
             prueba::alAparecer<TfrmEjercicios>([](TfrmEjercicios* f) {
                 f->qryEjercicios->localizar("EJERCICIO", Y - 1);
                 f->FlaTcxButton1()->click();
                 elegirAno(f, Y);
             });
             GestionEjercicios();
         },
         {mrSi}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        cargarPlan();
        // Last year's lines in the other journal, this year's in DIARIO, and next year.
        dm->ejecutar(QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (40, %1, 'N', 'N')").arg(Y - 1));
        dm->ejecutar(QString("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (41, %1, 'N', 'N')").arg(Y + 1));
        cargarDiario(Y - 1);
        cargarDiario(Y);
        ActivarEjercicio(Y);
        dm->ejecutar(c.disparador);
        const QList<QVariantMap> diario = diarioCompleto();
        const QList<QVariantMap> historico = filas("SELECT * FROM DIARIO_HISTORICO ORDER BY CODIGO");
        const QStringList anos = ejercicios(*dm);

        Respuestas r;
        for (int a : c.respuestas) r << a;
        r << mrOk;
        c.accion();
        ASSERT_FALSE(r.mostrados().isEmpty());
        EXPECT_EQ(r.ultimo().tipo, int(mtError));
        EXPECT_EQ(diarioCompleto(), diario);
        EXPECT_EQ(filas("SELECT * FROM DIARIO_HISTORICO ORDER BY CODIGO"), historico);
        EXPECT_EQ(ejercicios(*dm), anos);
        prueba::comprobarCuadre();
    }
}

// The journal and the ledger show the year's lines: they close before a year operation changes
// them, and one that stays open stops it. The cash window goes after a change of year.
TEST(Ejercicios, VentanasQueSeCierranAntes)
{
    struct Caso {
        const char* nombre;
        const char* orden;
        QList<std::pair<const char*, bool>> abiertas; // name, accepts to close
        bool dialogo;                                 // the operation's window was shown
        QStringList quedan;
    };
    const Caso casos[] = {
        {"gestión con diario, mayor y caja", "acGestionEjercicios",
         {{"frmDiario", true}, {"frmMayor", true}, {"frmCaja", true}}, true, {}},
        {"gestión con el diario que no se cierra", "acGestionEjercicios", {{"frmDiario", false}, {"frmCaja", true}}, false,
         {"frmDiario"}},
        {"cierre con el mayor", "acCierreEjercicio", {{"frmMayor", true}, {"frmCaja", true}}, true, {"frmCaja"}},
        {"cierre con el mayor que no se cierra", "acCierreEjercicio", {{"frmMayor", false}}, false, {"frmMayor"}},
        {"apertura con el diario", "acAsientoApertura", {{"frmDiario", true}}, true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        TMainForm w;
        for (const auto& [nombre, deja] : c.abiertas) MostrarHija(new Hija(nombre, deja));
        // Only the window the command opens is waited for: a timer left waiting would outlive the case.
        bool visto = false;
        const QString orden = c.orden;
        if (orden == "acGestionEjercicios")
            prueba::alAparecer<TfrmEjercicios>([](TfrmEjercicios* f) { elegirAno(f, Y); }, &visto, c.dialogo ? 10000 : 300);
        else if (orden == "acCierreEjercicio")
            prueba::alAparecer<TfrmCierreEjercicio>([](TfrmCierreEjercicio* f) { f->btnCancelar()->click(); }, &visto,
                                                    c.dialogo ? 10000 : 300);
        else
            prueba::alAparecer<TfrmApertura>([](TfrmApertura* f) { f->btnCancelar()->click(); }, &visto, c.dialogo ? 10000 : 300);
        Respuestas r;
        ejecutarOrden(w, c.orden);
        if (!c.dialogo) QTest::qWait(400); // the timer has given up before `visto` goes
        EXPECT_EQ(visto, c.dialogo);
        QStringList quedan;
        for (QWidget* h : VentanasHijas()) quedan << h->objectName();
        EXPECT_EQ(quedan, c.quedan);
        // Windows that refused are let go for the next case.
        for (QWidget* h : VentanasHijas()) delete h->parentWidget();
        prueba::comprobarCuadre();
    }
}

// Two workstations closing the same year: the second never writes a second closing.
TEST(Ejercicios, UnSegundoCierreDesdeOtroPuestoNoEscribeNada)
{
    BaseDatosPrueba bd;
    cargarPlan();
    cargarDiario(Y);
    auto otra = bd.segundaConexion();
    // The other workstation is closing right now (its work not committed yet); this one waits
    // for it a second.
    dm->setEsperaBloqueo(1);
    auto unidad = std::make_unique<UnidadTrabajo>(*otra);
    otra->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE EJERCICIO = :E", {{"E", Y}});
    try {
        (void)RealizarCierre(Y);
        ADD_FAILURE() << "the year's row was not held";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esBloqueo()) << e.mensaje().toStdString();
    }
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), kLineas);
    // Once it is done, this one finds the year closed.
    unidad->confirmar();
    EXPECT_EQ(RealizarCierre(Y).estado, ResultadoCierre::YaCerrado);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), kLineas);
    otra->desconectar();
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- an opening that mirrors its closing

// Year Y closed, Y+1 opened from it; back in Y the closing is undone, a payment posted and the
// year closed again: the undo said that Y+1's opening goes with it, and the opening made again
// mirrors the new closing.
TEST(Ejercicios, DeshacerElCierreQuitaLaAperturaQueSalioDeEl)
{
    BaseDatosPrueba bd;
    cargarPlan();
    cargarDiario(Y);
    CrearEjercicio(Y + 1, 0);
    auto otra = bd.segundaConexion();
    TMainForm w;
    const QString y = QString::number(Y), y1 = QString::number(Y + 1);
    const auto aperturaDe572 = [&] {
        return dm->escalar("SELECT SUM(IMPORTE_DEBE - IMPORTE_HABER) FROM DIARIO_HISTORICO WHERE CLASE_ASIENTO = 'A' "
                           "AND EJERCICIO_CONTABLE = :E AND (CUENTA_DEBE = '572-0000001' OR CUENTA_HABER = '572-0000001')",
                           {{"E", Y + 1}});
    };
    // The opening of Y+1 is Y's closing entry with its sides turned, and records where it came from.
    const auto reflejaElCierre = [&] {
        QList<LineaCierre> esperadas = lineasDe("DIARIO_HISTORICO", kComentarioCierre, Y);
        for (LineaCierre& l : esperadas) l.alDebe = !l.alDebe;
        QList<LineaCierre> apertura = lineasDe("DIARIO", kComentarioApertura, Y + 1);
        const auto porCuenta = [](const LineaCierre& a, const LineaCierre& b) { return a.cuenta < b.cuenta; };
        std::sort(esperadas.begin(), esperadas.end(), porCuenta);
        std::sort(apertura.begin(), apertura.end(), porCuenta);
        EXPECT_FALSE(apertura.isEmpty());
        EXPECT_EQ(apertura, esperadas);
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE CLASE_ASIENTO = 'A' AND EJERCICIO_ORIGEN IS DISTINCT FROM :E",
                              {{"E", Y}})
                      .toInt(),
                  0);
    };
    const auto abrir = [&] {
        Respuestas r({mrOk});
        prueba::alAparecer<TfrmApertura>([](TfrmApertura* f) {
            f->edAno()->setValue(Y);
            f->btnGenerar()->click();
        });
        ejecutarOrden(w, "acAsientoApertura");
        EXPECT_EQ(r.textos(), QStringList({"El asiento de apertura se ha generado correctamente"}));
    };

    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    ActivarEjercicio(Y + 1);
    abrir();
    reflejaElCierre();
    ActivarEjercicio(Y);
    const Currency banco = Currency::deDouble(aperturaDe572().toDouble());
    EXPECT_EQ(banco, eur("666"));

    const QString pregunta = "¿Está seguro de eliminar el cierre de ejercicio?";
    const QString aviso = "El asiento de apertura del ejercicio " + y1 +
                          " se generó con este cierre y dejaría de corresponderse con él.\r\nSi continúa, se eliminará también "
                          "ese asiento de apertura. ¿Desea continuar?";
    {
        // Told, the user keeps the closing: nothing changes.
        Respuestas r({mrSi, mrNo});
        ejecutarOrden(w, "acDeshacerCierre");
        EXPECT_EQ(r.textos(), QStringList({pregunta, aviso}));
        EXPECT_EQ(ejercicios(*otra), QStringList({y + ":SS", y1 + ":NN"}));
        EXPECT_EQ(Currency::deDouble(aperturaDe572().toDouble()), banco);
    }
    {
        Respuestas r({mrSi, mrSi, mrOk});
        ejecutarOrden(w, "acDeshacerCierre");
        EXPECT_EQ(r.textos(), QStringList({pregunta, aviso,
                                           "El cierre del ejercicio se ha eliminado, y con él el asiento de apertura del ejercicio " +
                                               y1 + ": genérelo de nuevo cuando el ejercicio " + y + " esté cerrado"}));
        EXPECT_EQ(ejercicios(*otra), QStringList({y + ":SN", y1 + ":NN"}));
        EXPECT_TRUE(aperturaDe572().isNull());
        EXPECT_EQ(lineasPorAno("DIARIO_HISTORICO", *otra), (QMap<int, int>{}));
    }
    // A payment of 500 at the end of the year, the year closed again and the next one opened again.
    lineaDirecta(7, "572-0000001", "-", QDate(Y, 12, 30), eur("500"));
    lineaDirecta(7, "-", "700-0000001", QDate(Y, 12, 30), eur("500"));
    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    ActivarEjercicio(Y + 1);
    abrir();
    reflejaElCierre();
    ActivarEjercicio(Y);
    EXPECT_EQ(Currency::deDouble(aperturaDe572().toDouble()), banco + eur("500"));

    // Once Y+1 is closed too, Y's closing cannot be undone under it.
    ActivarEjercicio(Y + 1);
    ASSERT_EQ(RealizarCierre(Y + 1).estado, ResultadoCierre::Hecho);
    ActivarEjercicio(Y);
    {
        Respuestas r({mrSi, mrOk});
        ejecutarOrden(w, "acDeshacerCierre");
        EXPECT_EQ(r.textos(), QStringList({pregunta, "No se puede eliminar el cierre del ejercicio " + y + " porque el ejercicio " + y1 +
                                                         ", cuyo asiento de apertura se generó con él, está cerrado: elimine antes el "
                                                         "cierre del ejercicio " + y1}));
        EXPECT_EQ(ejercicios(*otra), QStringList({y + ":SS", y1 + ":NS"}));
    }
    otra->desconectar();
    prueba::comprobarCuadre();
}

// Workstation A has "Cerrar ejercicio" open for Y when B activates Y+1 (Y's lines go to the other
// journal): A's closing says why it does not close and writes nothing, in either journal.
TEST(Ejercicios, ElCierreDeUnAnoQueOtroPuestoDesactivo)
{
    BaseDatosPrueba bd;
    cargarPlan();
    cargarDiario(Y);
    CrearEjercicio(Y + 1, 0);
    QString huella;
    Respuestas r({mrSi, mrOk});
    bool visto = false;
    prueba::alAparecer<TfrmCierreEjercicio>(
        [&](TfrmCierreEjercicio* f) {
            auto b = bd.segundaConexion();
            {
                UnidadTrabajo u(*b);
                b->ejecutar("UPDATE EJERCICIOS SET ACTIVADO = IIF(EJERCICIO = :E, 'S', 'N')", {{"E", Y + 1}});
                b->procedimiento("VOLCADO_DIARIO", {{"EJERCICIO", Y + 1}});
                u.confirmar();
            }
            b->desconectar();
            huella = prueba::huellaDiario();
            f->btnCerrar()->click();
        },
        &visto);
    CierreEjercicio();
    EXPECT_TRUE(visto);
    EXPECT_EQ(r.textos(), QStringList({"¿Está seguro de realizar el cierre de ejercicio?",
                                       "No se ha realizado el cierre porque el ejercicio " + QString::number(Y) +
                                           " ya no es el ejercicio activo: se ha activado otro ejercicio desde otro puesto"}));
    EXPECT_EQ(dm->escalar("SELECT CERRADO FROM EJERCICIOS WHERE EJERCICIO = :E", {{"E", Y}}).toString(), "N");
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO_HISTORICO WHERE CLASE_ASIENTO IS NOT NULL").toInt(), 0);
    EXPECT_EQ(prueba::huellaDiario(), huella);
    prueba::comprobarCuadre();
}

// The move of lines at an activation, in stretches of keys: every line lands in its journal once,
// whatever the stretches, and the wait window shows the bar filling up.
TEST(Ejercicios, LaActivacionMueveLasLineasPorTramos)
{
    BaseDatosPrueba bd;
    cargarPlan();
    CrearEjercicio(Y + 1, 0);
    CrearEjercicio(Y - 1, 0);
    // Lines of three years with their keys interleaved, also one above the generator's value.
    for (int i = 0; i < 30; ++i) {
        lineaDirecta(i + 1, "572-0000001", "-", QDate(Y - 1 + i % 3, 2, 2), eur("1"));
        lineaDirecta(i + 1, "-", "430-0000001", QDate(Y - 1 + i % 3, 2, 2), eur("1"));
    }
    for (const char* lado : {"CUENTA_DEBE", "CUENTA_HABER"})
        dm->ejecutar(QString("INSERT INTO DIARIO (CODIGO, ASIENTO, FECHA, %1, IMPORTE_DEBE, IMPORTE_HABER, ANO, EJERCICIO_CONTABLE, "
                             "ASIENTODIRECTO) VALUES (GEN_ID(GEN_DIARIO, 0) + 1000 + :L, 40, :F, '572-0000001', :D, :H, :E, :E, 'S')")
                         .arg(lado),
                     {{"L", QString(lado) == "CUENTA_DEBE" ? 0 : 1}, {"D", QString(lado) == "CUENTA_DEBE" ? 1 : 0},
                      {"H", QString(lado) == "CUENTA_DEBE" ? 0 : 1}, {"F", QDate(Y + 1, 3, 3)}, {"E", Y + 1}});
    const auto todas = [] {
        return filas("SELECT CODIGO, EJERCICIO_CONTABLE, ASIENTO FROM DIARIO UNION ALL "
                     "SELECT CODIGO, EJERCICIO_CONTABLE, ASIENTO FROM DIARIO_HISTORICO ORDER BY 1");
    };
    const QList<QVariantMap> antes = todas();
    for (const int tramos : {1, 4, 7, 64}) {
        for (const int ano : {Y + 1, Y - 1, Y}) {
            SCOPED_TRACE(QString("%1 tramos, %2").arg(tramos).arg(ano).toStdString());
            QList<int> avance;
            ActivarEjercicio(ano, [&](int hechos, int total) {
                EXPECT_EQ(total, tramos);
                avance << hechos;
            }, tramos);
            QList<int> esperado;
            for (int i = 1; i <= tramos; ++i) esperado << i;
            EXPECT_EQ(avance, esperado);
            EXPECT_EQ(todas(), antes);
            EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE EJERCICIO_CONTABLE <> :E", {{"E", ano}}).toInt(), 0);
            EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO_HISTORICO WHERE EJERCICIO_CONTABLE = :E", {{"E", ano}}).toInt(), 0);
            EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), ano == Y + 1 ? 22 : 20);
        }
    }
    // From the list of years: the wait window is up while the lines move, its bar full at the end.
    int maximo = -1, valor = -1;
    bool espera = false;
    QTimer reloj;
    reloj.setInterval(1);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (v->objectName() == "frmProceso" && v->isVisible())
                if (auto* barra = v->findChild<QProgressBar*>("pbProceso")) {
                    espera = true;
                    maximo = barra->maximum();
                    valor = barra->value();
                }
    });
    reloj.start();
    Respuestas r({mrOk});
    prueba::alAparecer<TfrmEjercicios>([](TfrmEjercicios* f) { elegirAno(f, Y + 1); });
    GestionEjercicios();
    reloj.stop();
    EXPECT_EQ(r.textos(), QStringList({"El ejercicio activado es el " + QString::number(Y + 1)}));
    EXPECT_TRUE(espera);
    EXPECT_GE(maximo, 1);
    EXPECT_EQ(valor, maximo);
    EXPECT_EQ(todas(), antes);
    prueba::comprobarCuadre();
}

// An opening made from a year that was still open: closing that year later says whether the
// opening still mirrors it.
TEST(Ejercicios, ElCierreAvisaDeUnaAperturaHechaAntes)
{
    for (const bool cambia : {false, true}) {
        SCOPED_TRACE(cambia ? "con un apunte posterior" : "sin cambios");
        BaseDatosPrueba bd;
        cargarPlan();
        cargarDiario(Y);
        CrearEjercicio(Y + 1, 0);
        ActivarEjercicio(Y + 1);
        ASSERT_EQ(GenerarAsientoApertura(Y + 1, Y).estado, ResultadoApertura::Hecha);
        ActivarEjercicio(Y);
        if (cambia) {
            lineaDirecta(7, "572-0000001", "-", QDate(Y, 12, 30), eur("500"));
            lineaDirecta(7, "-", "700-0000001", QDate(Y, 12, 30), eur("500"));
        }
        QStringList esperados = {"¿Está seguro de realizar el cierre de ejercicio?", "Cierre realizado correctamente"};
        if (cambia)
            esperados << "El asiento de apertura del ejercicio " + QString::number(Y + 1) +
                             " se generó antes de este cierre y no se corresponde con él: elimínelo y genérelo de nuevo desde el "
                             "ejercicio " + QString::number(Y + 1);
        Respuestas r({mrSi, mrOk});
        if (cambia) r << mrOk;
        prueba::alAparecer<TfrmCierreEjercicio>([](TfrmCierreEjercicio* f) { f->btnCerrar()->click(); });
        CierreEjercicio();
        EXPECT_EQ(r.textos(), esperados);
        EXPECT_EQ(dm->escalar("SELECT CERRADO FROM EJERCICIOS WHERE EJERCICIO = :E", {{"E", Y}}).toString(), "S");
        prueba::comprobarCuadre();
    }
}

// The undo of a closing acts on the year it was asked for only while that year is still the
// active one and closed: read again under its lock, after another workstation changed it.
TEST(Ejercicios, DeshacerSoloElAnoQueSeLeyo)
{
    struct Caso {
        const char* nombre;
        const char* cambio; // what another workstation did after the year was read
        ResultadoDeshacer::Estado estado;
    };
    const Caso casos[] = {
        {"activó otro año", "UPDATE EJERCICIOS SET ACTIVADO = IIF(EJERCICIO = :E, 'N', 'S')", ResultadoDeshacer::NoActivo},
        {"ya lo deshizo", "UPDATE EJERCICIOS SET CERRADO = 'N' WHERE EJERCICIO = :E", ResultadoDeshacer::NoCerrado},
        {"nada", "UPDATE EJERCICIOS SET CERRADO = CERRADO WHERE EJERCICIO = :E", ResultadoDeshacer::Hecho},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        cargarPlan();
        cargarDiario(Y);
        CrearEjercicio(Y + 1, 0);
        ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
        const int lineas = dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt();
        auto otra = bd.segundaConexion();
        otra->ejecutar(c.cambio, {{"E", Y}});
        otra->desconectar();
        EXPECT_EQ(DeshacerCierreEjercicio(Y).estado, c.estado);
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), c.estado == ResultadoDeshacer::Hecho ? kLineas : lineas);
    }
}
