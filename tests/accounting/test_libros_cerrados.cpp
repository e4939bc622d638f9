// Books that cannot go wrong: a closing is refused when the year's lines do not balance in cents;
// the year's own entries are known by their kind; a closed year refuses every writer of its
// lines; two workstations never write two openings; the journal-line writer refuses lines
// without a date or account; a refused year delete says why.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "accounting/cuadre.h"
#include "billing/filas_facturacion.h"

#include "accounting/amortizaciones.h"
#include "accounting/asientos.h"
#include "accounting/balance.h"
#include "accounting/libros.h"
#include "accounting/lineasdiario.h"
#include "accounting/ejercicios.h"
#include "accounting/lineasguiadas.h"
#include "billing/cobros.h"
#include "billing/motorfacturas.h"
#include "accounting/ejercicios_dialogos.h"
#include "core/data/esquema.h"
#include "core/dataset/consulta.h"
#include "core/util/apuntes.h"

#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

const int Y = QDate::currentDate().year();

Currency eur(const char* texto) { return Currency::deTexto(QString::fromLatin1(texto)); }

void plan()
{
    for (const char* c : {"430-0000001", "572-0000001", "600-0000001", "700-0000001"})
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, :D)", {{"C", c}, {"D", QString("CUENTA ") + c}});
}

// One line written by the journal-line writer, a debit line unless `debe` is "-".
void linea(int asiento, const char* debe, const char* haber, const char* importe, const QDate& fecha = QDate(Y, 6, 1),
           const char* comentario = "Minuta")
{
    InsertarApunte({.asiento = asiento, .cuentaDebe = debe, .cuentaHaber = haber, .fecha = fecha, .importe = eur(importe),
                    .comentario = comentario});
}

// A sale collected and an expense paid: a year that balances.
void anoCuadrado(const QDate& fecha = QDate(Y, 6, 1))
{
    linea(1, "430-0000001", "-", "121.00", fecha);
    linea(1, "-", "700-0000001", "121.00", fecha);
    linea(2, "600-0000001", "-", "40.00", fecha);
    linea(2, "-", "572-0000001", "40.00", fecha);
}

// An invoice of one of the case file's entries of fees, dated in spring, with 21 % VAT.
facturas::FacturaExpediente facturaDe(int concepto, const char* honorarios)
{
    facturas::FacturaExpediente f;
    f.codExpediente = dm->escalar("SELECT CODEXPEDIENTE FROM ESPEDIENTES_CUENTAS WHERE CODIGO = :C", {{"C", concepto}}).toInt();
    f.codCliente = dm->escalar("SELECT MIN(CODIGO) FROM CLIENTES").toInt();
    f.codSerie = 1;
    f.fecha = QDate(Y, 4, 4);
    f.porcentajeIva = 21;
    f.apeynom = "CLIENTE";
    f.totales = facturas::CalculaTotales({}, {}, eur(honorarios), {}, {}, eur("21"), {});
    f.cuentaCliente = "430-0000001";
    f.cuentaHonorarios = "700-0000001";
    f.cuentaIva = "477-0000021";
    f.conceptos = {concepto};
    return f;
}

// The entry editor's save over its lines of entry `asiento` (0: a new entry of two lines of 9.00;
// otherwise the entry's first line commented again); "cerrado" when refused for the closed year.
QString grabarDesdeElEditor(int asiento)
{
    Consulta q;
    q.setSql("SELECT * FROM DIARIO WHERE ASIENTO =:ASIENTO ORDER BY CODIGO");
    q.setEnCache(true);
    q.setTablaActualizacion("DIARIO");
    q.setParametro("ASIENTO", asiento == 0 ? QVariant() : QVariant(asiento));
    q.abrir();
    if (asiento == 0) {
        for (const auto& [debe, haber] : {std::pair{"572-0000001", "-"}, std::pair{"-", "430-0000001"}}) {
            q.anadir();
            const QVariantMap fila = ConstruirApunte({.asiento = 0, .fecha = QDate(Y, 2, 2), .cuentaDebe = debe, .cuentaHaber = haber,
                                                      .importe = eur("9.00"), .comentario = "C"},
                                                     nullptr, nullptr);
            for (auto it = fila.cbegin(); it != fila.cend(); ++it) {
                if (it.value().metaType() == QMetaType::fromType<QDate>()) q.campo(it.key()).setFecha(it.value().toDate());
                else q.campo(it.key()).setValor(it.value());
            }
            q.grabar();
        }
    } else {
        q.primero();
        q.editar();
        q.campo("COMENTARIOS").setValor("Cambiado");
        q.grabar();
    }
    GrabacionAsiento g{.nuevo = asiento == 0, .asiento = asiento, .fecha = QDate(Y, 2, 2)};
    return GrabarAsiento(q, g) == ResultadoAsiento::EjercicioCerrado ? QString("cerrado") : QString();
}

QString cerrado(Tdm& modulo = *dm)
{
    return modulo.escalar("SELECT CERRADO FROM EJERCICIOS WHERE EJERCICIO = :E", {{"E", Y}}).toString();
}

} // namespace

// ---------------------------------------------------------------- closing books that do not balance

TEST(Cierre, LosApuntesQueNoCuadranEnCentimosNoSeCierran)
{
    struct Caso {
        const char* nombre;
        std::function<void()> descuadre;  // adds the faulty entry 3
        const char* mensaje;
        std::function<void()> arreglo;    // what the user puts right afterwards
        int centimos;                     // debits - credits of entry 3, in cents
    };
    const Caso casos[] = {
        // Each line rounds to 10.01 (30.03) against 30.02: balanced at four decimals, not in cents.
        {"tres líneas de 10,005",
         [] {
             for (int i = 0; i < 3; ++i) linea(3, "572-0000001", "-", "10.005");
             linea(3, "-", "700-0000001", "30.015");
         },
         "No se puede cerrar el ejercicio porque sus apuntes no cuadran: el debe supera al haber en 0,01.\r\n"
         "Asientos descuadrados: 3",
         [] { dm->ejecutar("UPDATE DIARIO SET IMPORTE_HABER = 30.03 WHERE ASIENTO = 3 AND IMPORTE_HABER <> 0"); }, 1},
        {"una línea sin contrapartida", [] { linea(3, "-", "700-0000001", "100.00"); },
         "No se puede cerrar el ejercicio porque sus apuntes no cuadran: el haber supera al debe en 100,00.\r\n"
         "Asientos descuadrados: 3",
         [] { linea(3, "572-0000001", "-", "100.00"); }, -10000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        plan();
        anoCuadrado();
        c.descuadre();
        // The books' own check finds the entry too.
        EXPECT_EQ(prueba::asientosDescuadrados(), QStringList({QString("%1/3: %2").arg(Y).arg(c.centimos)}));
        const QString antes = prueba::huellaDiario();
        const auto cerrar = [] {
            prueba::alAparecer<TfrmCierreEjercicio>([](TfrmCierreEjercicio* f) { f->btnCerrar()->click(); });
            CierreEjercicio();
        };
        {
            Respuestas r({mrSi, mrOk});
            cerrar();
            EXPECT_EQ(r.textos(), QStringList({"¿Está seguro de realizar el cierre de ejercicio?", c.mensaje}));
            EXPECT_EQ(r.ultimo().tipo, int(mtAtencion));
        }
        // Nothing written, the year still open, also for another workstation.
        EXPECT_EQ(prueba::huellaDiario(), antes);
        auto otra = bd.segundaConexion();
        EXPECT_EQ(cerrado(*otra), "N");
        otra->desconectar();

        // Put right, the year closes and its books balance.
        c.arreglo();
        {
            Respuestas r({mrSi, mrOk});
            cerrar();
            EXPECT_EQ(r.ultimo().texto, "Cierre realizado correctamente");
        }
        EXPECT_EQ(cerrado(), "S");
        prueba::comprobarCuadre();
    }
}

// ---------------------------------------------------------------- the year's own entries

TEST(Cierre, LasEntradasDelCierreLlevanSuClaseYDeshacerQuitaSoloEsas)
{
    BaseDatosPrueba bd;
    plan();
    anoCuadrado();
    // A user's own entry with the comments the closing writes: it is no closing entry.
    linea(3, "572-0000001", "-", "5.00", QDate(Y, 7, 1), "Asiento de Cierre");
    linea(3, "-", "430-0000001", "5.00", QDate(Y, 7, 1), "Asiento de Regularización");
    const QList<QVariantMap> antes = [] {
        QList<QVariantMap> r;
        fb::Sentencia s(dm->datos, dm->transacion, "SELECT * FROM DIARIO ORDER BY CODIGO");
        s.ejecutar();
        while (s.siguiente()) r << s.fila();
        return r;
    }();

    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    // Regularisation: income 121 and expenses 40 into 129; closing: 430 -116, 572 -35... by kind.
    const auto clases = [] {
        QMap<QString, QString> r; // kind -> entry numbers and comment
        fb::Sentencia s(dm->datos, dm->transacion,
                        "SELECT CLASE_ASIENTO, LIST(DISTINCT ASIENTO), LIST(DISTINCT COMENTARIOS), COUNT(*) FROM DIARIO "
                        "WHERE CLASE_ASIENTO IS NOT NULL GROUP BY 1");
        s.ejecutar();
        while (s.siguiente())
            r[s.valor(0).toString()] = s.valor(1).toString() + " " + s.valor(2).toString() + " " + s.valor(3).toString();
        return r;
    };
    EXPECT_EQ(clases(), (QMap<QString, QString>{{"R", "4 Asiento de Regularización 3"}, {"C", "5 Asiento de Cierre 3"}}));
    prueba::comprobarCuadre();

    EXPECT_EQ(DeshacerCierre(), Y);
    EXPECT_EQ(cerrado(), "N");
    QList<QVariantMap> despues;
    fb::Sentencia s(dm->datos, dm->transacion, "SELECT * FROM DIARIO ORDER BY CODIGO");
    s.ejecutar();
    while (s.siguiente()) despues << s.fila();
    EXPECT_EQ(despues, antes);
    // Nothing left to undo.
    EXPECT_EQ(DeshacerCierre(), 0);
    prueba::comprobarCuadre();
}

// Databases kept before the kind existed: their entries get it once, by their comment.
TEST(Cierre, LasBasesAntiguasRecibenLaClasePorElComentario)
{
    const QString carpeta = prueba::carpetaTemporal() + "/antigua";
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta + "/DATOS");
    {
        fb::BaseDatos b;
        b.setNombre(Tdm::nombreDatos(carpeta));
        Esquema::prepararBase(b, Esquema::Principal, true, 54);
        fb::Transaccion t;
        t.anadirBase(&b);
        t.iniciar();
        struct Fila {
            int codigo;
            const char* tabla;
            const char* comentario;
            const char* directo;
        };
        const Fila filas[] = {
            {1, "DIARIO", "Asiento de Apertura", "S"},        {2, "DIARIO", "Asiento de Regularización", "S"},
            {3, "DIARIO", "Asiento de Cierre", "S"},          {4, "DIARIO", "Minuta", "S"},
            {5, "DIARIO", "Asiento de Cierre", "N"},          {6, "DIARIO_HISTORICO", "Asiento de Cierre", "S"},
            {7, "DIARIO_HISTORICO", "Asiento de Apertura", "S"}, {8, "DIARIO", "asiento de cierre", "S"},
        };
        for (const Fila& f : filas)
            fb::ejecutar(b, t,
                         QString("INSERT INTO %1 (CODIGO, ASIENTO, EJERCICIO_CONTABLE, ASIENTODIRECTO, COMENTARIOS) "
                                 "VALUES (:C, :C, 2020, :D, :T)")
                             .arg(f.tabla),
                         {{"C", f.codigo}, {"D", f.directo}, {"T", f.comentario}});
        t.commit();
        b.cerrar();
    }
    // The upgrade on connecting (the templates database, which has no journal, made new).
    Tdm t;
    t.conectar(carpeta, true);
    QMap<int, QString> clases;
    for (const char* tabla : {"DIARIO", "DIARIO_HISTORICO"}) {
        fb::Sentencia s(t.datos, t.transacion, QString("SELECT CODIGO, CLASE_ASIENTO FROM %1").arg(tabla));
        s.ejecutar();
        while (s.siguiente()) clases[s.valor(0).toInt()] = s.valor(1).toString();
    }
    // Billing's lines (ASIENTODIRECTO 'N') and other comments keep no kind.
    EXPECT_EQ(clases, (QMap<int, QString>{{1, "A"}, {2, "R"}, {3, "C"}, {4, ""}, {5, ""}, {6, "C"}, {7, "A"}, {8, ""}}));
    t.desconectar();
    QDir(carpeta).removeRecursively();
}

// ---------------------------------------------------------------- a closed year

// A line another workstation deletes while the year is being closed is either gone before the
// closing adds up the year or refused after it: the closing entry always zeroes what is left.
TEST(Cierre, UnaLineaBorradaEnOtroPuestoMientrasSeCierra)
{
    BaseDatosPrueba bd;
    plan();
    anoCuadrado();
    linea(3, "572-0000001", "-", "10.00");
    linea(3, "-", "700-0000001", "10.00");
    auto otro = bd.segundaConexion();
    auto cierre = bd.segundaConexion();
    ResultadoCierre r;
    {
        UnidadTrabajo u(*otro);
        otro->ejecutar("DELETE FROM DIARIO WHERE ASIENTO = 3");
        std::thread t([&] { r = RealizarCierre(Y, *cierre); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        u.confirmar();
        t.join();
    }
    otro->desconectar();
    cierre->desconectar();
    ASSERT_EQ(r.estado, ResultadoCierre::Hecho);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE CLASE_ASIENTO IS NULL AND ASIENTO > 2").toInt(), 0);
    // After the closing every account of the year is at zero.
    const QString saldos = "SELECT COUNT(*) FROM (SELECT C, SUM(I) S FROM ("
                           " SELECT CUENTA_DEBE C, ROUND(IMPORTE_DEBE * 100) I FROM DIARIO WHERE CUENTA_DEBE IS NOT NULL"
                           " UNION ALL SELECT CUENTA_HABER, -ROUND(IMPORTE_HABER * 100) FROM DIARIO WHERE CUENTA_HABER IS NOT NULL)"
                           " GROUP BY C) WHERE S <> 0";
    EXPECT_EQ(dm->escalar(saldos).toInt(), 0);
    prueba::comprobarCuadre();
}

TEST(EjercicioCerrado, NingunaEscrituraCambiaSusApuntes)
{
    // Each writer returns the refusal it met ("" when it wrote); a refusal of the database is
    // the exception's text.
    struct Caso {
        const char* nombre;
        std::function<QString()> escribir;
        QString delPrograma{}; // the program's own refusal, before the database is asked ("": the guard's)
    };
    const auto sql = [](const QString& s) { return [s] { dm->ejecutar(s); return QString(); }; };
    const QString y = QString::number(Y), y1 = QString::number(Y - 1);
    const QString guardia = "El ejercicio " + y + " está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes";
    const Caso casos[] = {
        {"añadir", sql("INSERT INTO DIARIO (CODIGO, ASIENTO, EJERCICIO_CONTABLE, ASIENTODIRECTO, CUENTA_DEBE, IMPORTE_DEBE) "
                       "VALUES (GEN_ID(GEN_DIARIO, 1), 9, " + y + ", 'S', '572-0000001', 1)")},
        {"modificar un importe", sql("UPDATE DIARIO SET IMPORTE_DEBE = IMPORTE_DEBE + 1 WHERE ASIENTO = 1")},
        {"llevar una línea a otro año", sql("UPDATE DIARIO SET EJERCICIO_CONTABLE = " + y1 + " WHERE ASIENTO = 2")},
        {"traer una línea de un año abierto",
         sql("UPDATE DIARIO_HISTORICO SET EJERCICIO_CONTABLE = " + y + " WHERE EJERCICIO_CONTABLE = " + y1)},
        {"borrar", sql("DELETE FROM DIARIO")},
        {"renumerar", sql("UPDATE DIARIO SET ASIENTO = ASIENTO + 100")},
        {"escritor de apuntes", [] { linea(9, "572-0000001", "-", "1.00", QDate(Y, 3, 3)); return QString(); }},
        {"apuntes de la base de datos",
         [] {
             dm->procedimiento("APUNTE_DIARIO", {{"ASIENTO", 9}, {"FECHA", QDate(Y, 3, 3)}, {"CUENTA", "572-0000001"},
                                                 {"LADO", "D"}, {"IMPORTE", 1.0}, {"COMENTARIOS", "Cobro"}});
             return QString();
         }},
        {"asiento guiado",
         [] {
             const auto r = GrabarAsientos(AsientosCobroPago({.cuentaParte = "430-0000001", .cuentaBanco = "572-0000001",
                                                               .total = eur("10")}),
                                           QDate(Y, 3, 3));
             return r.estado == ResultadoAsientos::EjercicioCerrado ? kMensajeEjercicioCerrado : QString();
         },
         kMensajeEjercicioCerrado},
        {"amortización",
         [] {
             // Recorded ahead for this year, before it was closed.
             const int codigo = dm->escalar("SELECT MIN(CODIGO) FROM AMORTIZACIONES").toInt();
             return ContabilizarAmortizacion(codigo).estado == ResultadoContabilizar::EjercicioCerrado ? kMensajeEjercicioCerrado
                                                                                                       : QString();
         },
         kMensajeEjercicioCerrado},
        // The journal entry editor and the journal window.
        {"asiento nuevo desde el editor", [] { return grabarDesdeElEditor(0); }, "cerrado"},
        {"asiento modificado desde el editor", [] { return grabarDesdeElEditor(1); }, "cerrado"},
        {"borrar un asiento desde el diario",
         [] { return BorrarAsiento(1) == ResultadoAsiento::EjercicioCerrado ? QString("cerrado") : QString(); }, "cerrado"},
        {"renumerar el diario",
         [] { return RenumerarAsientos() == ResultadoAsiento::EjercicioCerrado ? QString("cerrado") : QString(); }, "cerrado"},
        {"otro cierre", [] { return RealizarCierre(Y).estado == ResultadoCierre::YaCerrado ? QString("cerrado") : QString(); }, "cerrado"},
        // Billing: a provision received on a case file posts through the database.
        {"provisión de un expediente",
         [] {
             const int expediente = dm->escalar("SELECT MIN(CODIGO) FROM EXPEDIENTES").toInt();
             datos::concepto(expediente, "PROVISION", "100", QDate(Y, 4, 4), "570-0000001", "561-0000001");
             return QString();
         }},
        // Issuing an invoice of the case file's pending entries, which posts it.
        {"factura de un expediente",
         [] {
             facturas::EmitirFacturaExpediente(
                 *dm, facturaDe(dm->escalar("SELECT MAX(CODIGO) FROM ESPEDIENTES_CUENTAS WHERE FACTURADO = 'N'").toInt(), "50"));
             return QString();
         },
         facturas::kEjercicioCerrado},
        // Collecting an invoice issued before the closing.
        {"cobro de una factura",
         [] {
             RegistrarCobro({.codRecaudacion = dm->escalar("SELECT MIN(CODRECAUDACION) FROM VOLUNTA").toInt(),
                             .fecha = QDate(Y, 5, 5), .importe = eur("121"), .concepto = "Cobro", .contrapartida = "572-0000001", .documento = {}, .observaciones = {}});
             return QString();
         },
         "No es posible realizar el pago porque el ejercicio está cerrado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        datos::planContable();
        for (const char* c : {"430-0000001", "561-0000001", "600-0000001", "681-0000001"})
            dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, 'CUENTA')", {{"C", c}});
        // A case file with fees invoiced and fees pending to invoice.
        const int cliente = datos::cliente("CLIENTE", "430-0000001", "561-0000001");
        const int expediente = datos::expediente(Y, 1, {cliente});
        facturas::EmitirFacturaExpediente(*dm, facturaDe(datos::concepto(expediente, "HONORARIOS", "100", QDate(Y, 3, 3)), "100"));
        datos::concepto(expediente, "HONORARIOS", "50", QDate(Y, 3, 3), {}, {}, "Demanda");
        anoCuadrado();
        GrabarAltaAmortizacion({.fecha = QDate(Y, 12, 31), .concepto = "Ordenador", .importe = eur("100"), .cuenta = "681-0000001"});
        // Last year, open, in the other journal.
        anoCuadrado(QDate(Y - 1, 5, 1));
        dm->ejecutar("INSERT INTO DIARIO_HISTORICO SELECT * FROM DIARIO WHERE EJERCICIO_CONTABLE = :E", {{"E", Y - 1}});
        dm->ejecutar("DELETE FROM DIARIO WHERE EJERCICIO_CONTABLE = :E", {{"E", Y - 1}});
        dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (50, :E, 'N', 'N')", {{"E", Y - 1}});
        ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
        const QString antes = prueba::huellaDiario();
        QString rechazo;
        try {
            UnidadTrabajo uow;
            rechazo = c.escribir();
            uow.confirmar();
        } catch (const fb::ErrorBD& e) {
            EXPECT_TRUE(e.esExcepcion()) << e.mensaje().toStdString();
            rechazo = e.textoExcepcion();
        }
        EXPECT_EQ(rechazo, c.delPrograma.isEmpty() ? guardia : c.delPrograma);
        EXPECT_EQ(prueba::huellaDiario(), antes);
        // Another workstation sees the year as it was closed.
        auto otra = bd.segundaConexion();
        EXPECT_EQ(prueba::huellaDiario(*otra), antes);
        otra->desconectar();
        prueba::comprobarCuadre();
    }
}

// Activating another year moves a closed year's lines, and only that move gets through.
TEST(EjercicioCerrado, SoloElTraspasoAlActivarMueveSusApuntes)
{
    BaseDatosPrueba bd;
    plan();
    anoCuadrado();
    dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (60, :E, 'N', 'N')", {{"E", Y + 1}});
    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    const int lineas = dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt();
    ActivarEjercicio(Y + 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO_HISTORICO WHERE EJERCICIO_CONTABLE = :E", {{"E", Y}}).toInt(), lineas);
    ActivarEjercicio(Y);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), lineas);
    prueba::comprobarCuadre();
    // The marker goes with the move: in the very transaction that moved the lines, the closed
    // year is closed again at once.
    UnidadTrabajo uow;
    ActivarEjercicio(Y + 1);
    EXPECT_THROW(dm->ejecutar("DELETE FROM DIARIO_HISTORICO"), fb::ErrorBD);
    EXPECT_TRUE(dm->escalar("SELECT RDB$GET_CONTEXT('USER_TRANSACTION', 'TRASPASO_DIARIO') FROM RDB$DATABASE").isNull());
}

// ---------------------------------------------------------------- the opening

TEST(Apertura, DosPuestosALaVezEscribenUnaSola)
{
    BaseDatosPrueba bd;
    plan();
    dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (70, :E, 'N', 'N')", {{"E", Y - 1}});
    anoCuadrado(QDate(Y - 1, 5, 1));
    ActivarEjercicio(Y);
    // A user's own line commented as an opening does not stand for one.
    linea(1, "572-0000001", "-", "3.00", QDate(Y, 1, 2), "Asiento de Apertura");
    linea(1, "-", "430-0000001", "3.00", QDate(Y, 1, 2), "Asiento de Apertura");

    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    std::atomic<int> listos{0};
    ResultadoApertura ra, rb;
    const auto abrir = [&](Tdm& m, ResultadoApertura& r) {
        ++listos;
        while (listos < 2) std::this_thread::yield();
        r = GenerarAsientoApertura(Y, Y - 1, m);
    };
    std::thread ta([&] { abrir(*a, ra); });
    std::thread tb([&] { abrir(*b, rb); });
    ta.join();
    tb.join();
    const QList<int> estados = {ra.estado, rb.estado};
    EXPECT_TRUE(estados.contains(ResultadoApertura::Hecha));
    EXPECT_TRUE(estados.contains(ResultadoApertura::YaExiste));
    a->desconectar();
    b->desconectar();
    EXPECT_EQ(dm->escalar("SELECT COUNT(DISTINCT ASIENTO) FROM DIARIO WHERE CLASE_ASIENTO = 'A'").toInt(), 1);
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE CLASE_ASIENTO = 'A'").toInt(), 3);
    prueba::comprobarCuadre();
}

// An earlier year whose lines do not balance in cents would open a year with an entry that does
// not balance either: it is not written, and the window says by how much.
TEST(Apertura, NoSeEscribeSiNoCuadraEnCentimos)
{
    BaseDatosPrueba bd;
    plan();
    dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (71, :E, 'N', 'N')", {{"E", Y - 1}});
    for (int i = 0; i < 3; ++i) linea(1, "572-0000001", "-", "10.005", QDate(Y - 1, 5, 1));
    linea(1, "-", "430-0000001", "30.015", QDate(Y - 1, 5, 1));
    ActivarEjercicio(Y);
    const QString antes = prueba::huellaDiario();
    const ResultadoApertura r = GenerarAsientoApertura(Y, Y - 1);
    EXPECT_EQ(r.estado, ResultadoApertura::Descuadrado);
    EXPECT_EQ(r.diferencia, eur("0.01"));
    EXPECT_EQ(prueba::huellaDiario(), antes);
    {
        Respuestas m({mrOk});
        prueba::alAparecer<TfrmApertura>([](TfrmApertura* a) {
            a->edAno()->setValue(Y - 1);
            a->btnGenerar()->click();
            EXPECT_TRUE(a->isVisible());
            a->btnCancelar()->click();
        });
        AsientoApertura();
        EXPECT_EQ(m.textos(), QStringList({"No se ha generado el asiento de apertura porque los apuntes del ejercicio " +
                                           QString::number(Y - 1) + " no cuadran: el debe supera al haber en 0,01"}));
    }
    // Put right in the earlier year, the opening is written.
    dm->ejecutar("UPDATE DIARIO_HISTORICO SET IMPORTE_HABER = 30.03 WHERE IMPORTE_HABER <> 0");
    EXPECT_EQ(GenerarAsientoApertura(Y, Y - 1).estado, ResultadoApertura::Hecha);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- the journal-line writer

TEST(InsertarApunte, RechazaLoQueNoEsUnApunte)
{
    BaseDatosPrueba bd;
    plan();
    struct Caso {
        const char* nombre;
        Apunte apunte;
        QString mensaje;
    };
    const Caso casos[] = {
        {"sin fecha", {.asiento = 7, .cuentaDebe = "572-0000001", .importe = eur("1")},
         "Un apunte del asiento 7 no tiene una fecha válida"},
        {"fecha cero de una casilla vacía", {.asiento = 7, .cuentaDebe = "572-0000001", .fecha = QDate(1899, 12, 30), .importe = eur("1")},
         "Un apunte del asiento 7 no tiene una fecha válida"},
        {"sin cuenta", {.asiento = 7, .cuentaDebe = "-", .cuentaHaber = " - ", .fecha = QDate(Y, 2, 2), .importe = eur("1")},
         "Falta la cuenta de un apunte del asiento 7"},
        {"cuenta vacía", {.asiento = 7, .cuentaDebe = "", .cuentaHaber = "", .fecha = QDate(Y, 2, 2), .importe = eur("1")},
         "Falta la cuenta de un apunte del asiento 7"},
        {"fuera del plan", {.asiento = 7, .cuentaDebe = "-", .cuentaHaber = "431-0000001", .fecha = QDate(Y, 2, 2), .importe = eur("1")},
         "La cuenta 431-0000001 no existe en el plan contable"},
        {"código demasiado largo", {.asiento = 7, .cuentaDebe = "572-00000011", .fecha = QDate(Y, 2, 2), .importe = eur("1")},
         "La cuenta 572-00000011 no existe en el plan contable"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            InsertarApunte(c.apunte);
            ADD_FAILURE() << "written";
        } catch (const ErrorApunte& e) {
            EXPECT_EQ(e.mensaje(), c.mensaje);
        }
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
    }
    // A line of another year takes that year.
    const int codigo = InsertarApunte({.asiento = 8, .cuentaDebe = "572-0000001", .fecha = QDate(2019, 12, 31), .importe = eur("2")});
    InsertarApunte({.asiento = 8, .cuentaHaber = "430-0000001", .fecha = QDate(2019, 12, 31), .importe = eur("2")});
    const QVariantMap f = dm->primeraFila("SELECT ANO, EJERCICIO_CONTABLE FROM DIARIO WHERE CODIGO = :C", {{"C", codigo}});
    EXPECT_EQ(f["ANO"].toInt(), 2019);
    EXPECT_EQ(f["EJERCICIO_CONTABLE"].toInt(), 2019);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- deleting a year

TEST(EliminarEjercicio, DiceElMotivoCuandoOtroPuestoLoCambio)
{
    struct Caso {
        const char* nombre;
        const char* cambio; // what another workstation did after the list was read
        QString mensaje;
    };
    const Caso casos[] = {
        {"cerrado", "UPDATE EJERCICIOS SET CERRADO = 'S' WHERE CODIGO = 80",
         "No se puede eliminar el ejercicio porque está cerrado, si desea \r\neliminarlo debe abrirlo antes"},
        {"activado", "UPDATE EJERCICIOS SET ACTIVADO = 'S' WHERE CODIGO = 80",
         "No se puede eliminar el ejercicio porque está activado"},
        {"borrado", "DELETE FROM EJERCICIOS WHERE CODIGO = 80", "El ejercicio ya no existe: se ha eliminado desde otro puesto"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (80, :E, 'N', 'N')", {{"E", Y - 3}});
        Respuestas r({mrSi, mrOk});
        prueba::alAparecer<TfrmEjercicios>([&](TfrmEjercicios* f) {
            ASSERT_TRUE(f->qryEjercicios->localizar("EJERCICIO", Y - 3));
            auto otra = bd.segundaConexion();
            otra->ejecutar(c.cambio);
            otra->desconectar();
            f->FlaTcxButton1()->click();
            f->qryEjercicios->localizar("EJERCICIO", Y);
            f->btnAceptar()->click();
        });
        GestionEjercicios();
        ASSERT_EQ(r.textos().size(), 2);
        EXPECT_EQ(r.textos()[1], c.mensaje);
        EXPECT_EQ(r.ultimo().tipo, int(mtAtencion));
        prueba::comprobarCuadre();
    }
}

// ---------------------------------------------------------------- the guard by date

// A line whose date falls in a closed year is refused whatever year it claims, in either journal,
// for an insert, an update and a delete; a line dated and claimed in an open year is not.
TEST(EjercicioCerrado, LaFechaDelApunteCuentaTantoComoSuEjercicio)
{
    BaseDatosPrueba bd;
    plan();
    anoCuadrado();
    dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (90, :E, 'N', 'N')", {{"E", Y + 1}});
    struct Caso {
        int anoFecha;  // the year of the line's date
        int reclamado; // its EJERCICIO_CONTABLE
        bool rechazado;
    };
    const Caso casos[] = {{Y, Y + 1, true}, {Y + 1, Y, true}, {Y, Y, true}, {Y + 1, Y + 1, false}};
    // One line of each kind in each journal, written while the year was open, balanced per year
    // claimed so that the year closes.
    QMap<QString, int> existente; // "table fecha reclamado" -> CODIGO
    int asiento = 10;
    for (const char* tabla : {"DIARIO", "DIARIO_HISTORICO"})
        for (const Caso& c : casos) {
            for (const char* lado : {"D", "H"}) {
                const int codigo = dm->escalar("SELECT GEN_ID(GEN_DIARIO, 1) FROM RDB$DATABASE").toInt();
                dm->ejecutar(QString("INSERT INTO %1 (CODIGO, ASIENTO, FECHA, CUENTA_DEBE, CUENTA_HABER, IMPORTE_DEBE, "
                                     "IMPORTE_HABER, ANO, EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (:C, :A, :F, :D, :H, :ID, "
                                     ":IH, :E, :E, 'S')")
                                 .arg(tabla),
                             {{"C", codigo}, {"A", asiento}, {"F", QDate(c.anoFecha, 3, 3)},
                              {"D", *lado == 'D' ? QVariant("572-0000001") : QVariant()},
                              {"H", *lado == 'H' ? QVariant("430-0000001") : QVariant()}, {"ID", *lado == 'D' ? 5 : 0},
                              {"IH", *lado == 'H' ? 5 : 0}, {"E", c.reclamado}});
                if (*lado == 'D') existente[QString("%1 %2 %3").arg(tabla).arg(c.anoFecha).arg(c.reclamado)] = codigo;
            }
            ++asiento;
        }
    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    const QString guardia = "El ejercicio " + QString::number(Y) + " está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes";

    for (const char* tabla : {"DIARIO", "DIARIO_HISTORICO"})
        for (const Caso& c : casos)
            for (const char* operacion : {"añadir", "modificar", "borrar"}) {
                SCOPED_TRACE(QString("%1 fecha %2 ejercicio %3 %4").arg(tabla).arg(c.anoFecha).arg(c.reclamado).arg(operacion).toStdString());
                const int codigo = existente.value(QString("%1 %2 %3").arg(tabla).arg(c.anoFecha).arg(c.reclamado));
                ASSERT_GT(codigo, 0);
                const QString sql =
                    QString(operacion) == "añadir"
                        ? QString("INSERT INTO %1 (CODIGO, ASIENTO, FECHA, CUENTA_DEBE, IMPORTE_DEBE, IMPORTE_HABER, ANO, "
                                  "EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (GEN_ID(GEN_DIARIO, 1), 99, :F, '572-0000001', 1, 0, "
                                  ":E, :E, 'S')")
                    : QString(operacion) == "modificar" ? QString("UPDATE %1 SET IMPORTE_DEBE = IMPORTE_DEBE + 1 WHERE CODIGO = :C")
                                                        : QString("DELETE FROM %1 WHERE CODIGO = :C");
                const QString antes = prueba::huellaDiario();
                QString rechazo;
                try {
                    UnidadTrabajo uow; // never confirmed: what got through is undone
                    EXPECT_EQ(dm->ejecutar(sql.arg(tabla), {{"C", codigo}, {"F", QDate(c.anoFecha, 4, 4)}, {"E", c.reclamado}}), 1);
                } catch (const fb::ErrorBD& e) {
                    EXPECT_TRUE(e.esExcepcion()) << e.mensaje().toStdString();
                    rechazo = e.textoExcepcion();
                }
                EXPECT_EQ(rechazo, c.rechazado ? guardia : QString());
                EXPECT_EQ(prueba::huellaDiario(), antes);
            }
    // Moving a line of an open year onto a date of the closed one is refused too.
    const int abierta = existente.value(QString("DIARIO %1 %1").arg(Y + 1));
    EXPECT_THROW(dm->ejecutar("UPDATE DIARIO SET FECHA = :F WHERE CODIGO = :C", {{"F", QDate(Y, 12, 31)}, {"C", abierta}}),
                 fb::ErrorBD);
}

// ---------------------------------------------------------------- entry numbers

// The next entry number is the highest entry in the journal + 1: closings undone and a last entry
// deleted leave no gap, within one unit two numbers are two, and two workstations asking at the
// same moment get two numbers.
TEST(Numeracion, ElSiguienteEsElMayorMasUno)
{
    BaseDatosPrueba bd;
    plan();
    anoCuadrado(); // entries 1 and 2
    const auto siguiente = [](Tdm& m = *dm) {
        UnidadTrabajo u(m); // not confirmed: nothing kept
        return SiguienteAsiento(m);
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
        EXPECT_EQ(dm->escalar("SELECT MAX(ASIENTO) FROM DIARIO").toInt(), 4);
        ASSERT_EQ(DeshacerCierre(), Y);
        EXPECT_EQ(siguiente(), 3);
        EXPECT_EQ(AsientoPropuesto(), 3);
    }
    // The journal's delete of the last entry.
    linea(3, "572-0000001", "-", "7.00");
    linea(3, "-", "430-0000001", "7.00");
    EXPECT_EQ(siguiente(), 4);
    ASSERT_EQ(BorrarAsiento(3), ResultadoAsiento::Hecho);
    EXPECT_EQ(siguiente(), 3);
    // The database's own postings ask the same.
    EXPECT_EQ(dm->procedimiento("SIGUIENTE_ASIENTO").valor("ASIENTO").toInt(), 3);
    {
        // Two numbers taken by one unit before it writes either entry.
        UnidadTrabajo u;
        EXPECT_EQ(SiguienteAsiento(), 3);
        EXPECT_EQ(SiguienteAsiento(), 4);
    }

    // A posting into another year's journal is numbered after that year's highest entry.
    dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (91, :E, 'N', 'N')", {{"E", Y - 1}});
    dm->ejecutar("INSERT INTO DIARIO_HISTORICO (CODIGO, ASIENTO, FECHA, CUENTA_DEBE, IMPORTE_DEBE, IMPORTE_HABER, ANO, "
                 "EJERCICIO_CONTABLE, ASIENTODIRECTO) VALUES (GEN_ID(GEN_DIARIO, 1), 40, :F, '572-0000001', 0, 0, :E, :E, 'S')",
                 {{"F", QDate(Y - 1, 3, 3)}, {"E", Y - 1}});
    {
        UnidadTrabajo u;
        const auto delAno = [](const QVariant& ano) {
            return dm->procedimiento("SIGUIENTE_ASIENTO_EJERCICIO", {{"EJERCICIO", ano}}).valor("ASIENTO").toInt();
        };
        EXPECT_EQ(delAno(Y - 1), 41);
        EXPECT_EQ(delAno(Y - 1), 42);
        EXPECT_EQ(delAno(Y), 3);
        EXPECT_EQ(delAno(QVariant()), 4);
    }

    // Two workstations at once, each writing its entry in its own unit.
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    std::atomic<int> listos{0};
    int na = 0, nb = 0;
    const auto asentar = [&](Tdm& m, int& n) {
        ++listos;
        while (listos < 2) std::this_thread::yield();
        UnidadTrabajo u(m);
        n = SiguienteAsiento(m);
        InsertarApunte({.asiento = n, .cuentaDebe = "572-0000001", .fecha = QDate(Y, 8, 8), .importe = eur("1")}, m);
        InsertarApunte({.asiento = n, .cuentaHaber = "430-0000001", .fecha = QDate(Y, 8, 8), .importe = eur("1")}, m);
        u.confirmar();
    };
    std::thread ta([&] { asentar(*a, na); });
    std::thread tb([&] { asentar(*b, nb); });
    ta.join();
    tb.join();
    a->desconectar();
    b->desconectar();
    EXPECT_EQ(QSet<int>({na, nb}), QSet<int>({3, 4}));
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM DIARIO WHERE ASIENTO IN (3, 4)").toInt(), 4);
    EXPECT_EQ(siguiente(), 5);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- cents

// The trial balance takes each line in whole cents as the closing does: both find the same
// imbalance (or none).
TEST(Cierre, ElBalanceYElCierreSumanIgual)
{
    struct Caso {
        const char* nombre;
        QList<const char*> haber; // credit lines on income
        const char* debe;         // one debit line on the bank
        const char* diferencia;   // debits - credits, in cents, that both find
    };
    const Caso casos[] = {
        {"dos medias de céntimo al alza", {"10.005", "10.005"}, "20.01", "-0.01"},
        {"una al alza y otra a la baja", {"10.004", "10.006"}, "20.01", "0"},
        {"céntimos enteros", {"10.00", "10.01"}, "20.01", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        plan();
        linea(1, "572-0000001", "-", c.debe);
        for (const char* h : c.haber) linea(1, "-", "700-0000001", h);
        Currency debe, haber, ingresos;
        for (const FilaSumasYSaldos& f : CalcularSumasYSaldos(QDate(Y, 1, 1), QDate(Y, 12, 31), {}, {})) {
            debe += f.debe;
            haber += f.haber;
            if (f.cuenta == "700-0000001") ingresos = f.haber;
        }
        EXPECT_EQ(debe - haber, eur(c.diferencia));
        // The income book shows each line as the balance takes it, and adds up to the same.
        const informe::FuenteInforme libro =
            DatosLibro({.libro = Libro::Ingresos, .desde = QDate(Y, 1, 1), .hasta = QDate(Y, 12, 31)});
        ASSERT_EQ(libro.filas(), c.haber.size());
        Currency enLibro;
        for (int i = 0; i < libro.filas(); ++i) {
            const Currency importe = libro.valor(i, libro.columna("IMPORTE")).value<Currency>();
            EXPECT_EQ(importe, eur(c.haber[i]).redondeado(2));
            enLibro += importe;
        }
        EXPECT_EQ(enLibro, ingresos);
        const ResultadoCierre r = RealizarCierre(Y);
        EXPECT_EQ(r.estado, eur(c.diferencia).esCero() ? ResultadoCierre::Hecho : ResultadoCierre::Descuadrado);
        EXPECT_EQ(r.diferencia, eur(c.diferencia).esCero() ? Currency() : eur(c.diferencia));
    }
}
