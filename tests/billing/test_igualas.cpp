// Retainers without their windows: the months they are invoiced in, the rebuild of those months
// after a save, the checks of a save and the numbers of the year.
#include "support/entorno.h"

#include "billing/igualas.h"
#include "billing/unidadfacturacion.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using igualas::Caja;
using igualas::MesIguala;

namespace {

QString texto(const QList<MesIguala>& meses)
{
    QStringList t;
    for (const MesIguala& m : meses) t << QStringLiteral("%1 %2").arg(igualas::NombreMes(m.mes)).arg(m.ano);
    return t.join(", ");
}

QDate d(int dia, int mes, int ano) { return QDate(ano, mes, dia); }

int cliente(Tdm& m, int codigo)
{
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM) VALUES (:C, :N)", {{"C", codigo}, {"N", QStringLiteral("CLIENTE %1").arg(codigo)}});
    return codigo;
}

int iguala(Tdm& m, int codCliente, int ano, int numero)
{
    const int codigo = m.nuevoCodigo("CODIGUALA");
    m.ejecutar("INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE, CODSERIE, PERIODO) VALUES (:C, :N, :A, :CL, 1, 1)",
               {{"C", codigo}, {"N", numero}, {"A", ano}, {"CL", codCliente}});
    return codigo;
}

// The months of a retainer as "Mes Año F", by year and month.
QString mesesGuardados(Tdm& m, int codIguala)
{
    fb::Sentencia s(m.datos, m.transacion, "SELECT MES, ANO, FACTURADO FROM IGUALA_MESES WHERE CODIGUALA = :C");
    s.setParam("C", codIguala);
    s.ejecutar();
    QList<std::pair<int, QString>> filas;
    while (s.siguiente()) {
        const int mes = igualas::NumeroMes(s.valor(0).toString());
        filas.append({s.valor(1).toInt() * 100 + mes,
                      QStringLiteral("%1 %2 %3").arg(s.valor(0).toString().trimmed()).arg(s.valor(1).toInt()).arg(s.valor(2).toString())});
    }
    std::sort(filas.begin(), filas.end());
    QStringList t;
    for (const auto& f : filas) t << f.second;
    return t.join(", ");
}

} // namespace

// The calendar: days never count, the period carries whole years, the end month is the last.
TEST(CalendarioIguala, Meses)
{
    struct Caso {
        QDate inicio, fin;
        int periodo;
        const char* meses;
    };
    const Caso casos[] = {
        {d(15, 11, 2015), d(10, 3, 2016), 1, "Noviembre 2015, Diciembre 2015, Enero 2016, Febrero 2016, Marzo 2016"},
        {d(15, 11, 2015), d(10, 3, 2016), 2, "Noviembre 2015, Enero 2016, Marzo 2016"},
        {d(30, 6, 2016), d(1, 6, 2016), 1, "Junio 2016"}, // days do not count, not even an earlier end day
        {d(1, 6, 2016), d(30, 6, 2016), 1, "Junio 2016"},
        {d(20, 6, 2016), d(20, 6, 2016), 3, "Junio 2016"},
        {d(1, 1, 2015), d(31, 12, 2018), 24, "Enero 2015, Enero 2017"},
        {d(15, 10, 2015), d(31, 12, 2016), 3, "Octubre 2015, Enero 2016, Abril 2016, Julio 2016, Octubre 2016"},
        {d(15, 12, 2015), d(31, 12, 2017), 12, "Diciembre 2015, Diciembre 2016, Diciembre 2017"},
        {d(1, 12, 2015), d(1, 11, 2015), 1, ""},
        {d(1, 1, 2016), d(1, 12, 2016), 0, ""},
        {d(1, 1, 2016), d(1, 12, 2016), 1000, ""},
        {QDate(), d(1, 12, 2016), 1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 - %2 cada %3").arg(c.inicio.toString("dd/MM/yyyy"), c.fin.toString("dd/MM/yyyy")).arg(c.periodo).toStdString());
        EXPECT_EQ(texto(igualas::CalendarioIguala(c.inicio, c.fin, c.periodo)), QString::fromUtf8(c.meses));
    }
    EXPECT_EQ(igualas::NumeroMes(" septiembre "), 9);
    EXPECT_EQ(igualas::NumeroMes("0"), 0);
}

// A save after the months changed: the unbilled months are those of the new dates, a billed month
// stays billed (also outside the new range) and is never added a second time.
TEST(MesesIguala, SeRehacenSinTocarLosFacturados)
{
    prueba::BaseDatosPrueba bd;
    Tdm& m = bd.modulo();
    const int c = cliente(m, 1);
    const int i = iguala(m, c, 2015, 1);
    const int otra = iguala(m, c, 2015, 2);
    const auto generar = [&m](int codigo, QDate inicio, QDate fin, int periodo) {
        UnidadTrabajo u(m);
        igualas::GeneraMeses(m, codigo, inicio, fin, periodo);
        u.confirmar();
    };
    generar(otra, d(1, 1, 2016), d(1, 2, 2016), 1);
    const QString deLaOtra = mesesGuardados(m, otra);

    generar(i, d(15, 11, 2015), d(10, 3, 2016), 1);
    EXPECT_EQ(mesesGuardados(m, i), "Noviembre 2015 N, Diciembre 2015 N, Enero 2016 N, Febrero 2016 N, Marzo 2016 N");
    m.ejecutar("UPDATE IGUALA_MESES SET FACTURADO = 'S' WHERE CODIGUALA = :C AND MES = 'Febrero' AND ANO = 2016", {{"C", i}});

    generar(i, d(1, 1, 2016), d(31, 5, 2016), 2);
    EXPECT_EQ(mesesGuardados(m, i), "Enero 2016 N, Febrero 2016 S, Marzo 2016 N, Mayo 2016 N");
    // The billed month falls in the calendar again: still one row.
    generar(i, d(1, 2, 2016), d(31, 3, 2016), 1);
    EXPECT_EQ(mesesGuardados(m, i), "Febrero 2016 S, Marzo 2016 N");
    // Another retainer's months are not touched.
    EXPECT_EQ(mesesGuardados(m, otra), deLaOtra);
}

// The checks in their order, each with the box that takes the focus.
TEST(ComprobarFicha, OrdenYCajas)
{
    const auto base = [] {
        igualas::DatosFicha f;
        f.hayCliente = true;
        f.numero = "3";
        f.ano = "2016";
        f.esIguala = true;
        f.inicio = d(1, 1, 2016);
        f.fin = d(1, 1, 2016);
        f.periodo = "1";
        return f;
    };
    EXPECT_FALSE(igualas::ComprobarFicha(base()).has_value()); // equal dates pass

    struct Caso {
        const char* que;
        std::function<void(igualas::DatosFicha&)> cambio;
        QString texto;
        Caja caja;
    };
    const Caso casos[] = {
        {"sin cliente, sin número", [](auto& f) { f.hayCliente = false; f.numero = ""; }, igualas::kDebeCliente, Caja::Cliente},
        {"número vacío", [](auto& f) { f.numero = "  "; }, igualas::kDebeNumero, Caja::Numero},
        {"número que no es número", [](auto& f) { f.numero = "1a"; }, igualas::kDebeNumero, Caja::Numero},
        {"año vacío", [](auto& f) { f.ano = ""; }, igualas::kDebeAno, Caja::Ano},
        {"fin antes del inicio", [](auto& f) { f.fin = d(31, 12, 2015); f.periodo = "0"; }, igualas::kFechaFinal, Caja::FechaFin},
        {"periodo vacío", [](auto& f) { f.periodo = ""; }, igualas::kDebePeriodo, Caja::Periodo},
        {"periodo 0", [](auto& f) { f.periodo = "0"; }, igualas::kDebePeriodo, Caja::Periodo},
        {"periodo 1000", [](auto& f) { f.periodo = "1000"; }, igualas::kDebePeriodo, Caja::Periodo},
        {"periodo con letras", [](auto& f) { f.periodo = "x"; }, igualas::kDebePeriodo, Caja::Periodo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        igualas::DatosFicha f = base();
        c.cambio(f);
        const auto aviso = igualas::ComprobarFicha(f);
        ASSERT_TRUE(aviso.has_value());
        EXPECT_EQ(aviso->texto, c.texto);
        EXPECT_EQ(aviso->caja, c.caja);
    }
    // A record without a case file has neither dates nor period.
    igualas::DatosFicha f = base();
    f.esIguala = false;
    f.fin = d(1, 1, 2000);
    f.periodo = "";
    EXPECT_FALSE(igualas::ComprobarFicha(f).has_value());
    f.periodo = "999";
    f.esIguala = true;
    f.fin = f.inicio;
    EXPECT_FALSE(igualas::ComprobarFicha(f).has_value());
}

// Numbers run per year and per table; keys come from one sequence for both tables.
TEST(NumerosIguala, PorAnoYTabla)
{
    prueba::BaseDatosPrueba bd;
    Tdm& m = bd.modulo();
    const int c = cliente(m, 1);
    EXPECT_EQ(igualas::NumeroPropuesto(m, igualas::Ficha::Iguala, 2016), 1);
    iguala(m, c, 2016, 1);
    iguala(m, c, 2016, 7);
    iguala(m, c, 2015, 9);
    EXPECT_EQ(igualas::NumeroPropuesto(m, igualas::Ficha::Iguala, 2016), 8);
    EXPECT_EQ(igualas::NumeroPropuesto(m, igualas::Ficha::Factura, 2016), 1);
    {
        UnidadTrabajo u(m);
        EXPECT_EQ(igualas::NumeroSiguiente(m, igualas::Ficha::Iguala, 2016), 8);
        EXPECT_EQ(igualas::NumeroSiguiente(m, igualas::Ficha::Iguala, 2017), 1);
        u.confirmar();
    }
    EXPECT_TRUE(igualas::NumeroOcupado(m, igualas::Ficha::Iguala, 2016, 7, 0));
    EXPECT_FALSE(igualas::NumeroOcupado(m, igualas::Ficha::Iguala, 2017, 7, 0));
    // The key of a record and of a retainer never coincide.
    const int k1 = m.nuevoCodigo("CODIGUALA");
    m.ejecutar("INSERT INTO FACTURAS (CODIGO, NUMERO, ANO, CODCLIENTE) VALUES (:C, 1, 2016, 1)", {{"C", k1}});
    EXPECT_GT(m.nuevoCodigo("CODIGUALA"), k1);
    // A second retainer with the number of the year is refused by the database.
    try {
        iguala(m, c, 2016, 7);
        ADD_FAILURE() << "two retainers with one number";
    } catch (const fb::ErrorBD& e) {
        EXPECT_TRUE(e.esDuplicado());
    }
}

// Two workstations numbering a retainer of one year at once: the second waits while the first
// holds the numbering, then takes the number after the first's, never the same one.
TEST(NumerosIguala, UnPuestoEsperaAlOtro)
{
    prueba::BaseDatosPrueba bd;
    cliente(bd.modulo(), 1);
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    std::atomic<bool> terminado{false};
    int deA = 0;
    int deB = 0;
    QString error;
    {
        UnidadTrabajo u(*a);
        deA = igualas::NumeroSiguiente(*a, igualas::Ficha::Iguala, 2016);
        iguala(*a, 1, 2016, deA);
        std::thread otro([&] {
            try {
                facturacion::EnUnidad(*b, [&] {
                    deB = igualas::NumeroSiguiente(*b, igualas::Ficha::Iguala, 2016);
                    iguala(*b, 1, 2016, deB);
                });
            } catch (const fb::ErrorBD& e) {
                error = e.mensaje();
            }
            terminado = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(terminado) << "the second workstation numbered while the first held the numbering";
        u.confirmar();
        otro.join();
    }
    a->desconectar();
    b->desconectar();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(deA, 1);
    EXPECT_EQ(deB, 2);
    EXPECT_EQ(bd.modulo().escalar("SELECT COUNT(DISTINCT NUMERO) FROM IGUALAS WHERE ANO = 2016").toInt(), 2);
}
