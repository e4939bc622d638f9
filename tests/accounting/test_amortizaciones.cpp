// Depreciation over a real database: the accounts a charge credits, the yearly schedule, the
// dialog's checks, a charge posted once whoever posts it and however the posting fails, the
// list window, and the accounts the pending charges keep in the chart.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "accounting/cuadre.h"

#include "accounting/amortizaciones.h"
#include "accounting/cuentas.h"
#include "accounting/ejercicios.h"
#include "accounting/frmlistadocuentas.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/ui/ventanas.h"

#include <QDate>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

namespace {

// The current year, read once when the tests start. The posting tests expect a charge dated in Y
// to be postable and one dated in Y - 1 to fall outside the active year.
const int Y = QDate::currentDate().year();

// Builds an amount from its text, such as "250.00" or "-1".
Currency eur(const char* texto) { return Currency::deTexto(QString::fromLatin1(texto)); }

// Adds four expense accounts to the chart. The 28x-0000000 accounts the charges credit are not
// added here: they come with the test database, which is why ComprobacionesDelDialogoEnOrden
// deletes 282-0000000 to get its missing-account case.
void plan()
{
    for (const char* c : {"680-0000001", "681-0000001", "682-0000001", "690-0000001"})
        dm->ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, :D)", {{"C", c}, {"D", QString("CUENTA ") + c}});
}

int cargo(const QDate& fecha, const char* cuenta = "681-0000001", const char* importe = "250.00")
{
    // A one-year charge makes a single row, so the first code returned is that charge.
    return GrabarAltaAmortizacion({.fecha = fecha, .concepto = "Ordenador", .importe = eur(importe), .cuenta = cuenta, .anos = 1})
        .first();
}

QString contabilizado(int codigo, Tdm& modulo = *dm)
{
    // The posted mark of a charge: "S" once posted, "N" while pending.
    return modulo.escalar("SELECT CONTABILIZADO FROM AMORTIZACIONES WHERE CODIGO = :C", {{"C", codigo}}).toString();
}

// The lines of the journal as "D 681-0000001 250.00 Ordenador".
QStringList lineas(Tdm& modulo = *dm)
{
    QStringList r;
    // Ordered by CODIGO, so the lines come back in the order they were written: the debit first,
    // then the credit.
    fb::Sentencia s(modulo.datos, modulo.transacion, "SELECT * FROM DIARIO ORDER BY CODIGO");
    s.ejecutar();
    while (s.siguiente()) {
        const QVariantMap f = s.fila();
        // A line with no debit account is a credit line, and its account and amount are read from
        // the credit columns.
        const bool debe = !f["CUENTA_DEBE"].isNull();
        r << QString("%1 %2 %3 %4")
                 .arg(debe ? "D" : "H", (debe ? f["CUENTA_DEBE"] : f["CUENTA_HABER"]).toString().trimmed(),
                      Currency::deDouble((debe ? f["IMPORTE_DEBE"] : f["IMPORTE_HABER"]).toDouble()).aTexto(2),
                      f["COMENTARIOS"].toString());
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------- the rules

TEST(Amortizaciones, CuentaQueAbonaCadaGrupo)
{
    // Any 680, 681 or 682 account credits the group's 28x-0000000 account, whatever its remaining
    // digits are. Surrounding blanks are ignored. Every other group, a lone "-" and the empty
    // string give "".
    const std::pair<const char*, const char*> casos[] = {
        {"680-0000001", "280-0000000"}, {"681-0000007", "281-0000000"}, {"682-9999999", "282-0000000"},
        {" 681-0000001 ", "281-0000000"}, {"683-0000001", ""}, {"600-0000001", ""}, {"-", ""}, {"", ""},
    };
    for (const auto& [cuenta, acumulada] : casos) EXPECT_EQ(CuentaAmortizacionAcumulada(cuenta), acumulada) << cuenta;
}

TEST(Amortizaciones, UnCargoEnCadaAnoNatural)
{
    struct Caso {
        QDate desde;
        int anos;
        QList<QDate> fechas;
    };
    // A charge dated 29/02/2016 falls on 28/02 in the years that have no 29th. Zero years give no
    // dates at all.
    const Caso casos[] = {
        // 365 days from 01/01/2016 would give 31/12/2016: two charges in 2016, none in 2018.
        {QDate(2016, 1, 1), 3, {QDate(2016, 1, 1), QDate(2017, 1, 1), QDate(2018, 1, 1)}},
        {QDate(2016, 2, 29), 3, {QDate(2016, 2, 29), QDate(2017, 2, 28), QDate(2018, 2, 28)}},
        {QDate(2015, 12, 31), 2, {QDate(2015, 12, 31), QDate(2016, 12, 31)}},
        {QDate(2016, 1, 1), 0, {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(CalendarioAmortizacion(c.desde, c.anos), c.fechas) << c.desde.toString().toStdString();

    BaseDatosPrueba bd;
    plan();
    // The concept is stored trimmed, and according to the expected rows each of the three yearly
    // rows carries the whole 300, not a third of it.
    GrabarAltaAmortizacion({.fecha = QDate(2016, 1, 1), .concepto = " Ordenador ", .importe = eur("300"), .cuenta = "681-0000001", .anos = 3});
    QStringList filas;
    fb::Sentencia s(dm->datos, dm->transacion,
                    "SELECT EXTRACT(YEAR FROM FECHA), COUNT(*), MAX(CONCEPTO), MAX(CONTABILIZADO), MAX(IMPORTE) FROM AMORTIZACIONES "
                    "GROUP BY 1 ORDER BY 1");
    s.ejecutar();
    while (s.siguiente())
        filas << QString("%1 %2 %3 %4 %5").arg(s.valor(0).toInt()).arg(s.valor(1).toInt()).arg(s.valor(2).toString(), s.valor(3).toString()).arg(s.valor(4).toDouble());
    EXPECT_EQ(filas, QStringList({"2016 1 Ordenador N 300", "2017 1 Ordenador N 300", "2018 1 Ordenador N 300"}));
    prueba::comprobarCuadre();
}

TEST(Amortizaciones, ComprobacionesDelDialogoEnOrden)
{
    BaseDatosPrueba bd;
    plan();
    // Removes the account that 682 charges credit, so that the missing-account case below has
    // something to find.
    dm->ejecutar("DELETE FROM CONTA_CUENTAS WHERE CUENTA = '282-0000000'");
    const DatosAmortizacion bueno{.fecha = QDate(Y, 3, 1), .concepto = "Ordenador", .importe = eur("100"), .cuenta = "681-0000001", .anos = 1};
    struct Caso {
        const char* nombre;
        std::function<void(DatosAmortizacion&)> cambio;
        bool alta;
        QString mensaje; // "" accepted
        CampoAmortizacion campo;
    };
    // Several cases break two fields at once, yet only the first failing check is reported. For
    // example, "sin fecha" also blanks the concept but answers about the date, and "importe cero"
    // also clears the account but answers about the amount.
    const Caso casos[] = {
        {"todo bien", [](DatosAmortizacion&) {}, true, "", CampoAmortizacion::Fecha},
        {"sin fecha", [](DatosAmortizacion& d) { d.fecha = QDate(); d.concepto = ""; }, true, "Debe indicar la fecha", CampoAmortizacion::Fecha},
        {"concepto en blanco", [](DatosAmortizacion& d) { d.concepto = "   "; d.importe = {}; }, true, "Debe indicar el concepto",
         CampoAmortizacion::Concepto},
        {"importe cero", [](DatosAmortizacion& d) { d.importe = {}; d.cuenta = "-"; }, true, "Debe indicar el importe", CampoAmortizacion::Importe},
        {"importe negativo", [](DatosAmortizacion& d) { d.importe = eur("-1"); }, true, "Debe indicar el importe", CampoAmortizacion::Importe},
        {"sin cuenta", [](DatosAmortizacion& d) { d.cuenta = "-"; }, true, "Debe indicar la cuenta de amortización",
         CampoAmortizacion::Cuenta},
        // Outside groups 680 to 682 there is no account to credit.
        {"cuenta de otro grupo", [](DatosAmortizacion& d) { d.cuenta = "690-0000001"; }, true,
         "No es posible grabar la amortización porque no existe la cuenta ", CampoAmortizacion::Cuenta},
        {"falta la amortización acumulada", [](DatosAmortizacion& d) { d.cuenta = "682-0000001"; }, true,
         "No es posible grabar la amortización porque no existe la cuenta 282-0000000", CampoAmortizacion::Cuenta},
        {"cero años", [](DatosAmortizacion& d) { d.anos = 0; }, true, "Debe indicar los años de amortización", CampoAmortizacion::Anos},
        // Modifying has no years.
        {"cero años al modificar", [](DatosAmortizacion& d) { d.anos = 0; }, false, "", CampoAmortizacion::Fecha},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosAmortizacion d = bueno;
        c.cambio(d);
        const auto f = ValidarAmortizacion(d, c.alta);
        if (c.mensaje.isEmpty()) {
            // The streamed message is evaluated only when the expectation fails, that is, when f
            // holds a value.
            EXPECT_FALSE(f.has_value()) << f->mensaje.toStdString();
        } else {
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->mensaje, c.mensaje);
            EXPECT_EQ(f->campo, c.campo);
        }
    }
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- posting

TEST(Amortizaciones, ContabilizarEscribeElAsientoUnaVez)
{
    BaseDatosPrueba bd;
    plan();
    const int este = cargo(QDate(Y, 12, 31));
    // Dated in the previous year, so it must be refused with FechaFuera rather than posted.
    const int pasado = cargo(QDate(Y - 1, 12, 31));

    const ResultadoContabilizar r = ContabilizarAmortizacion(este);
    ASSERT_EQ(r.estado, ResultadoContabilizar::Hecho);
    EXPECT_EQ(lineas(), QStringList({"D 681-0000001 250.00 Ordenador", "H 281-0000000 250.00 Ordenador"}));
    // Both lines share one entry number and the charge's date, are marked as a direct entry ("S")
    // and belong to series 1.
    const QVariantMap f = dm->primeraFila("SELECT MIN(ASIENTO) AS A, MAX(ASIENTO) AS B, MIN(FECHA) AS F, MIN(ASIENTODIRECTO) AS S,"
                                          " MIN(CODSERIE) AS SERIE FROM DIARIO");
    EXPECT_EQ(f["A"].toInt(), r.asiento);
    EXPECT_EQ(f["B"].toInt(), r.asiento);
    EXPECT_EQ(f["F"].toDateTime().date(), QDate(Y, 12, 31));
    EXPECT_EQ(f["S"].toString(), "S");
    EXPECT_EQ(f["SERIE"].toInt(), 1);
    EXPECT_EQ(contabilizado(este), "S");
    // Posted once: a second time finds it posted and writes nothing.
    EXPECT_EQ(ContabilizarAmortizacion(este).estado, ResultadoContabilizar::YaContabilizada);
    EXPECT_EQ(lineas().size(), 2);
    // Nor is a posted charge changed or deleted.
    EXPECT_FALSE(GrabarModificacionAmortizacion(este, {.fecha = QDate(Y, 1, 1), .concepto = "X", .importe = eur("1"), .cuenta = "680-0000001"}));
    EXPECT_FALSE(BorrarAmortizacion(este));
    // Another year's charge waits for its year; in a closed year nothing is posted.
    EXPECT_EQ(ContabilizarAmortizacion(pasado).estado, ResultadoContabilizar::FechaFuera);
    // Closes year Y, so a charge dated in Y can no longer be posted.
    ASSERT_EQ(RealizarCierre(Y).estado, ResultadoCierre::Hecho);
    const int tarde = [] {
        // Recorded before the closing (a closed year's charges are still recorded ahead).
        return cargo(QDate(Y, 12, 31));
    }();
    EXPECT_EQ(ContabilizarAmortizacion(tarde).estado, ResultadoContabilizar::EjercicioCerrado);
    // The date is looked at first.
    EXPECT_EQ(ContabilizarAmortizacion(pasado).estado, ResultadoContabilizar::FechaFuera);
    EXPECT_EQ(contabilizado(tarde), "N");
    EXPECT_EQ(contabilizado(pasado), "N");
    prueba::comprobarCuadre();
}

TEST(Amortizaciones, DosPuestosALaVezLaContabilizanUnaVez)
{
    BaseDatosPrueba bd;
    plan();
    const int codigo = cargo(QDate(Y, 6, 30));
    // Two further connections stand in for two workstations, each posting through its own data
    // module.
    auto a = bd.segundaConexion();
    auto b = bd.segundaConexion();
    // A simple barrier: each thread waits until both have arrived, so the two postings start at
    // about the same time.
    std::atomic<int> listos{0};
    ResultadoContabilizar ra, rb;
    const auto contabilizar = [&](Tdm& m, ResultadoContabilizar& r) {
        ++listos;
        while (listos < 2) std::this_thread::yield();
        r = ContabilizarAmortizacion(codigo, m);
    };
    std::thread ta([&] { contabilizar(*a, ra); });
    std::thread tb([&] { contabilizar(*b, rb); });
    ta.join();
    tb.join();
    // Exactly one posting succeeds and the other finds the charge already posted. Neither fails,
    // and no second entry is written.
    EXPECT_EQ(QList<int>({ra.estado, rb.estado}).count(ResultadoContabilizar::Hecho), 1);
    EXPECT_EQ(QList<int>({ra.estado, rb.estado}).count(ResultadoContabilizar::YaContabilizada), 1);
    // Both extra connections are closed before the main connection counts the journal lines.
    a->desconectar();
    b->desconectar();
    EXPECT_EQ(lineas().size(), 2);
    EXPECT_EQ(contabilizado(codigo), "S");
    prueba::comprobarCuadre();
}

TEST(Amortizaciones, UnFalloEntreLasLineasYLaMarcaNoDejaNiLoUnoNiLoOtro)
{
    BaseDatosPrueba bd;
    plan();
    const int codigo = cargo(QDate(Y, 6, 30));
    // The credit line fails: the debit line and the mark were already written.
    dm->ejecutar("CREATE TRIGGER FALLO FOR DIARIO BEFORE INSERT AS BEGIN IF (NEW.CUENTA_HABER = '281-0000000') THEN "
                 "EXCEPTION E_CUENTA_EN_DIARIO; END");
    EXPECT_THROW(ContabilizarAmortizacion(codigo), fb::ErrorBD);
    // Neither the debit line nor the posted mark survives the failure.
    EXPECT_TRUE(lineas().isEmpty());
    EXPECT_EQ(contabilizado(codigo), "N");
    // Once the fault is gone, the same charge posts.
    dm->ejecutar("DROP TRIGGER FALLO");
    EXPECT_EQ(ContabilizarAmortizacion(codigo).estado, ResultadoContabilizar::Hecho);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- the windows

TEST(Amortizaciones, ListaYDialogo)
{
    BaseDatosPrueba bd;
    plan();
    // A journal window open: after the posting it stands on the new entry.
    QMdiArea area;
    // Windows open inside this local area. It is reset before the test ends because the area is
    // destroyed with the test's scope.
    setAreaMdi(&area);
    auto* diario = new QWidget;
    diario->setObjectName("frmDiario");
    auto* lineasDiario = new Consulta(diario, "qryDatos");
    lineasDiario->setSql("select * from DIARIO order by asiento, codigo");
    lineasDiario->abrir();
    MostrarHija(diario);

    // Answers the four message boxes in the order they appear. The texts they showed are checked
    // after GestionAmortizaciones returns.
    Respuestas r({mrOk, mrOk, mrOk, mrSi});
    // The handler runs when GestionAmortizaciones opens the list, and drives the list from inside
    // it.
    prueba::alAparecer<TfrmAmortizaciones>([&](TfrmAmortizaciones* l) {
        EXPECT_EQ(l->windowTitle(), "Listado de amortizaciones pendientes de contabilizar");
        EXPECT_FALSE(l->windowFlags() & Qt::WindowCloseButtonHint);
        // Nothing to post, change or delete in an empty list.
        l->btnAceptar()->click();
        l->FlaTcxButton3()->click();
        l->FlaTcxButton1()->click();
        // Three charges from 01/01 of this year; 0 years first, refused.
        prueba::alAparecer<TfrmAltaAmortizaciones>([](TfrmAltaAmortizaciones* d) {
            EXPECT_EQ(d->windowTitle(), "Alta de Amortizaciones");
            EXPECT_EQ(d->edFecha()->fecha(), QDate::currentDate());
            d->edFecha()->setFecha(QDate(Y, 1, 1));
            d->edConcepto()->setText("Mobiliario");
            d->edImporte()->setImporte(eur("120.50"));
            d->edCuenta()->setCuenta("682-0000001");
            // Choosing the account fills in its description from the chart.
            EXPECT_EQ(d->edDescripcion()->text(), "CUENTA 682-0000001");
            d->edAnos()->setValue(0);
            d->btnAceptar()->click();
            // Zero years is refused with the first message, and the dialog stays open for a
            // corrected value.
            EXPECT_TRUE(d->isVisible());
            d->edAnos()->setValue(3);
            d->btnAceptar()->click();
        });
        l->FlaTcxButton4()->click();
        // Three years give three pending rows, and the list stands on the earliest, dated 01/01 of
        // Y.
        ASSERT_EQ(l->qryDatos->totalFilas(), 3);
        EXPECT_EQ(l->qryDatos->campo("FECHA").fecha(), QDate(Y, 1, 1));
        // The first (this year's) is modified and posted.
        prueba::alAparecer<TfrmAltaAmortizaciones>([](TfrmAltaAmortizaciones* d) {
            EXPECT_EQ(d->windowTitle(), "Modificación de la amortización");
            // The years field is hidden when modifying, because a modification changes a single
            // row.
            EXPECT_FALSE(d->edAnos()->isVisibleTo(d));
            EXPECT_EQ(d->edConcepto()->text(), "Mobiliario");
            d->edImporte()->setImporte(eur("100.00"));
            d->btnAceptar()->click();
        });
        l->FlaTcxButton3()->click();
        // Posting the modified charge shows the second message, and the posted row leaves the
        // list.
        l->btnAceptar()->click();
        EXPECT_EQ(l->qryDatos->totalFilas(), 2);
        // Next year's cannot be posted yet; the last one is deleted.
        l->btnAceptar()->click();
        l->qryDatos->ultimo();
        // Deleting asks for confirmation, which is answered with the fourth answer, mrSi.
        // FlaTcxButton7 then closes the list.
        l->FlaTcxButton1()->click();
        EXPECT_EQ(l->qryDatos->totalFilas(), 1);
        l->FlaTcxButton7()->click();
    });
    GestionAmortizaciones();
    EXPECT_EQ(r.textos(), QStringList({"Debe indicar los años de amortización", "Amortización contabilizada correctamente",
                                       "No se puede grabar el asiento porque la fecha \r\nno se corresponde con el ejercicio activo",
                                       "¿Está seguro de eliminar el registro seleccionado?"}));
    // The entry carries the modified 100.00, on 682-0000001 and its accumulated account
    // 282-0000000.
    EXPECT_EQ(lineas(), QStringList({"D 682-0000001 100.00 Mobiliario", "H 282-0000000 100.00 Mobiliario"}));
    EXPECT_EQ(lineasDiario->campo("ASIENTO").entero(), dm->escalar("SELECT MAX(ASIENTO) FROM DIARIO").toInt());
    EXPECT_EQ(lineasDiario->totalFilas(), 2);
    // Two rows remain: the posted charge and next year's pending one. The third was deleted.
    EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM AMORTIZACIONES").toInt(), 2);
    setAreaMdi(nullptr);
    prueba::comprobarCuadre();
}

// ---------------------------------------------------------------- the chart

TEST(Amortizaciones, LasCuentasDeUnCargoPendienteSiguenEnElPlan)
{
    struct Caso {
        const char* cuenta;
        // Whether the chart must refuse both renaming and deleting the account while a charge is
        // pending.
        bool guardada;
    };
    const Caso casos[] = {
        {"681-0000001", true},  // the expense account of a pending charge
        {"281-0000000", true},  // the account it credits
        {"282-0000000", false}, // no pending charge credits it
        {"680-0000001", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuenta);
        // A fresh database for each case, so a change allowed in one case does not carry over to
        // the next.
        BaseDatosPrueba bd;
        plan();
        cargo(QDate(Y, 6, 30));
        for (const char* sql : {"UPDATE CONTA_CUENTAS SET CUENTA = '689-0000009' WHERE CUENTA = :C", "DELETE FROM CONTA_CUENTAS WHERE CUENTA = :C"}) {
            SCOPED_TRACE(sql);
            try {
                UnidadTrabajo uow;
                // The statement must touch exactly one row when it is allowed.
                EXPECT_EQ(dm->ejecutar(sql, {{"C", c.cuenta}}), 1);
                EXPECT_FALSE(c.guardada);
                // Leaves the chart as it was for the next statement.
            } catch (const fb::ErrorBD& e) {
                EXPECT_TRUE(c.guardada) << e.mensaje().toStdString();
                // A change of the code is refused as "modificar", a deletion as "eliminar".
                EXPECT_EQ(e.textoExcepcion(), QString("No se puede %1 la cuenta %2 porque la usa la amortización pendiente Ordenador")
                                                  .arg(QString(sql).startsWith("UPDATE") ? "modificar" : "eliminar", c.cuenta));
            }
        }
    }
    // The chart's list says why.
    {
        BaseDatosPrueba bd;
        plan();
        cargo(QDate(Y, 6, 30));
        Respuestas r({mrSi, mrOk});
        // Tries to delete 681-0000001 from the chart's list: the confirmation is answered with
        // mrSi and the refusal with mrOk, and Cancelar then closes the list.
        prueba::alAparecer<TfrmListadoCuentas>([](TfrmListadoCuentas* l) {
            ASSERT_TRUE(l->qryDatos->localizar("CUENTA", "681-0000001"));
            l->btnBorrar()->click();
            l->btnCancelar()->click();
        });
        MostrarCuentasContables();
        EXPECT_EQ(r.ultimo().texto, "No se puede eliminar la cuenta 681-0000001 porque la usa la amortización pendiente Ordenador");
        EXPECT_EQ(dm->escalar("SELECT COUNT(*) FROM CONTA_CUENTAS WHERE CUENTA = '681-0000001'").toInt(), 1);
    }
    // Once posted, the journal's own guard keeps them.
    BaseDatosPrueba bd;
    plan();
    // Once the charge is posted it is no longer pending. The check that follows shows that its
    // journal line on 281-0000000 still blocks deleting that account.
    ASSERT_EQ(ContabilizarAmortizacion(cargo(QDate(Y, 6, 30))).estado, ResultadoContabilizar::Hecho);
    EXPECT_THROW(dm->ejecutar("DELETE FROM CONTA_CUENTAS WHERE CUENTA = '281-0000000'"), fb::ErrorBD);
    prueba::comprobarCuadre();
}
