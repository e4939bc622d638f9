// Journal entries that two workstations touch at once, a second attachment standing for the other
// one: the entry editor saves an entry whole or not at all, the journal window deletes only the
// entry it shows, and every entry balances afterwards. Also the VAT books over invoices and their
// credit notes, entered by sides or with negative amounts.
#include "support/entorno.h"
#include "support/modales.h"
#include "support/respuestas.h"
#include "cuadre.h"

#include "accounting/altadiario.h"
#include "accounting/asientos.h"
#include "accounting/diario.h"
#include "accounting/libros.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/util/apuntes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using prueba::BaseDatosPrueba;
using prueba::Respuestas;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const int Y = QDate::currentDate().year();

Currency eur(const char* t) { return Currency::deTexto(QString::fromLatin1(t)); }

void plan(Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    for (const char* c : {"400-0000001", "430-0000001", "472-0000021", "477-0000021", "570-0000001", "572-0000001",
                          "629-0000001", "640-0000001", "465-0000001", "700-0000001", "705-0000001"})
        m.ejecutar("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:C, :C)", {{"C", c}});
    u.confirmar();
}

// A stored entry of two lines, debit and credit of the same amount, written by code; its number.
int asiento(const char* debe, const char* haber, const char* importe, const char* comentario, Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    const int n = SiguienteAsiento(m);
    InsertarApunte({.asiento = n, .cuentaDebe = debe, .fecha = QDate(Y, 3, 1), .importe = eur(importe), .comentario = comentario}, m);
    InsertarApunte({.asiento = n, .cuentaHaber = haber, .fecha = QDate(Y, 3, 1), .importe = eur(importe), .comentario = comentario}, m);
    u.confirmar();
    return n;
}

// The lines of the entry, "account side amount" in key order, as the other workstation sees them.
QStringList lineas(int n, Tdm& m)
{
    fb::Sentencia s(m.datos, m.transacion,
                    "SELECT CUENTA_DEBE, CUENTA_HABER, IMPORTE_DEBE, IMPORTE_HABER FROM DIARIO WHERE ASIENTO = :N ORDER BY CODIGO");
    s.setParam("N", n);
    s.ejecutar();
    QStringList r;
    while (s.siguiente()) {
        const bool debe = !s.valor(0).isNull();
        r << QString("%1 %2 %3").arg(s.valor(debe ? 0 : 1).toString(), debe ? "D" : "H",
                                     Currency::deDouble(s.valor(debe ? 2 : 3).toDouble()).aTexto(2));
    }
    return r;
}

// The line panel's values and "&Alta".
void teclear(TfrmAltaDiario& f, const char* debe, const char* haber, const char* importe, const char* comentario)
{
    f.edCuentaDebe()->setCuenta(debe);
    f.edCuentahaber()->setCuenta(haber);
    f.edImporte()->setImporte(eur(importe));
    f.edComentario()->setText(QString::fromUtf8(comentario));
    f.bAlta()->click();
}

// The editor on entry n with its credit line deleted and another typed in its place.
void cambiarContrapartida(TfrmAltaDiario& f, int n)
{
    f.prepararModificacion(n);
    ASSERT_TRUE(f.qryDatos->localizar("CUENTA_HABER", "700-0000001"));
    {
        Respuestas r({mrSi});
        f.bBorrar()->click();
    }
    teclear(f, "-", "705-0000001", "100.00", "Otra contrapartida");
}

class AsientosConcurrentes : public ::testing::Test {
protected:
    void SetUp() override
    {
        plan();
        dm->setEsperaBloqueo(1);
        otro = bd.segundaConexion();
    }
    void TearDown() override
    {
        prueba::comprobarCuadre();
        otro->desconectar();
    }
    BaseDatosPrueba bd;
    std::unique_ptr<Tdm> otro;
};

// A rewrites entry 1 while B raises both of its lines to 150: A's save is refused with nothing
// written, and the editor shows the entry as B left it, to be edited again from there.
TEST_F(AsientosConcurrentes, ElEditorNoGrabaSobreLoQueOtroCambio)
{
    const int n = asiento("570-0000001", "700-0000001", "100.00", "Cobro");
    TfrmAltaDiario f;
    int cerrada = -1;
    QObject::connect(&f, &QDialog::finished, [&](int r) { cerrada = r; });
    cambiarContrapartida(f, n);
    {
        UnidadTrabajo u(*otro);
        otro->ejecutar("UPDATE DIARIO SET IMPORTE_DEBE = 150 WHERE ASIENTO = :N AND CUENTA_DEBE IS NOT NULL", {{"N", n}});
        otro->ejecutar("UPDATE DIARIO SET IMPORTE_HABER = 150 WHERE ASIENTO = :N AND CUENTA_HABER IS NOT NULL", {{"N", n}});
        u.confirmar();
    }
    {
        Respuestas r({mrOk});
        f.bGrabar()->click();
        EXPECT_EQ(r.ultimo().texto, QString("Otro usuario ha modificado este asiento (número %1) después de que usted lo leyera: "
                                            "no se ha grabado nada.\r\nSe muestra el asiento tal como está ahora.")
                                        .arg(n));
    }
    EXPECT_EQ(cerrada, -1); // still open
    EXPECT_EQ(lineas(n, *otro), (QStringList{"570-0000001 D 150.00", "700-0000001 H 150.00"}));
    // The window holds the entry as stored now, nothing pending: a save has nothing to write.
    EXPECT_FALSE(f.qryDatos->hayCambiosPendientes());
    EXPECT_EQ(f.edDebe()->importe(), eur("150.00"));
    EXPECT_EQ(f.edHaber()->importe(), eur("150.00"));

    // Edited again from there, it saves.
    ASSERT_TRUE(f.qryDatos->localizar("CUENTA_HABER", "700-0000001"));
    {
        Respuestas r({mrSi});
        f.bBorrar()->click();
    }
    teclear(f, "-", "705-0000001", "150.00", "Otra contrapartida");
    {
        Respuestas r;
        f.bGrabar()->click();
    }
    EXPECT_EQ(cerrada, int(QDialog::Accepted));
    EXPECT_EQ(lineas(n, *otro), (QStringList{"570-0000001 D 150.00", "705-0000001 H 150.00"}));
}

// A edits entry 1 while B deletes it: A's save is refused and the editor closes; nothing of A's
// lines is written, however often the save is tried, and another entry that takes the number
// meanwhile is not touched.
TEST_F(AsientosConcurrentes, ElEditorNoGrabaMedioAsientoBorradoPorOtro)
{
    const int n = asiento("570-0000001", "700-0000001", "100.00", "Cobro");
    {
        TfrmAltaDiario f;
        int cerrada = -1;
        QObject::connect(&f, &QDialog::finished, [&](int r) { cerrada = r; });
        cambiarContrapartida(f, n);
        EXPECT_EQ(BorrarAsiento(n, *otro), ResultadoAsiento::Hecho);
        Respuestas r({mrOk});
        f.bGrabar()->click();
        EXPECT_EQ(r.ultimo().texto, QString("Otro usuario ha modificado este asiento (número %1) después de que usted lo leyera: "
                                            "no se ha grabado nada.\r\nEl asiento ya no existe.")
                                        .arg(n));
        EXPECT_EQ(cerrada, int(QDialog::Rejected));
    }
    EXPECT_EQ(otro->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);

    // The same lines saved again and again, whatever is stored under the number by then.
    const int m = asiento("570-0000001", "700-0000001", "100.00", "Primero");
    ASSERT_EQ(m, n);
    Consulta q;
    q.setSql("SELECT * FROM DIARIO WHERE ASIENTO =:ASIENTO ");
    q.setEnCache(true);
    q.setTablaActualizacion("DIARIO");
    GrabacionAsiento g{.nuevo = false, .asiento = n, .fecha = QDate(Y, 3, 1)};
    g.leidas = AbrirLineasAsiento(q, n);
    ASSERT_TRUE(q.localizar("CUENTA_HABER", "700-0000001"));
    q.borrar();
    q.anadir();
    for (const auto& [campo, valor] : {std::pair{"ASIENTO", QVariant(n)}, std::pair{"CUENTA_HABER", QVariant("705-0000001")},
                                       std::pair{"IMPORTE_DEBE", QVariant(0.0)}, std::pair{"IMPORTE_HABER", QVariant(100.0)},
                                       std::pair{"EJERCICIO_CONTABLE", QVariant(Y)}, std::pair{"ASIENTODIRECTO", QVariant("S")}})
        q.campo(campo).setValor(valor);
    q.grabar();
    EXPECT_EQ(BorrarAsiento(n, *otro), ResultadoAsiento::Hecho);
    const int nuevo = asiento("640-0000001", "465-0000001", "900.00", "Nómina", *otro);
    ASSERT_EQ(nuevo, n); // the number is handed out again
    for (int intento = 1; intento <= 2; ++intento) {
        SCOPED_TRACE(intento);
        EXPECT_EQ(GrabarAsiento(q, g), ResultadoAsiento::Cambiado);
        EXPECT_EQ(lineas(n, *otro), (QStringList{"640-0000001 D 900.00", "465-0000001 H 900.00"}));
    }
}

// The journal window shows entry 2; B deletes it and posts a payroll entry, which takes number 2.
// A's "&Borrar" on the row is refused before the question: B's entry stays. A change made
// between the question and the answer is refused the same way.
TEST_F(AsientosConcurrentes, ElDiarioBorraSoloElAsientoQueMuestra)
{
    asiento("570-0000001", "700-0000001", "100.00", "Cobro");
    const int n = asiento("572-0000001", "705-0000001", "250.00", "Transferencia");
    TfrmDiario w;
    w.abrir();
    ASSERT_TRUE(w.qryDatos->localizar("COMENTARIOS", "Transferencia"));
    EXPECT_EQ(BorrarAsiento(n, *otro), ResultadoAsiento::Hecho);
    ASSERT_EQ(asiento("640-0000001", "465-0000001", "900.00", "Nómina", *otro), n);
    {
        Respuestas r({mrOk});
        w.boton("FlaTcxButton1")->click();
        EXPECT_EQ(r.textos(), QStringList{QString("Otro usuario ha modificado este asiento (número %1) después de que usted lo "
                                                  "leyera: no se ha borrado nada.")
                                              .arg(n)});
    }
    EXPECT_EQ(lineas(n, *otro), (QStringList{"640-0000001 D 900.00", "465-0000001 H 900.00"}));

    // Read again, the window shows the payroll entry; a line B changes while A is asked is seen
    // at the delete, under the entry counter.
    ASSERT_TRUE(w.qryDatos->localizar("COMENTARIOS", "Nómina"));
    const std::optional<LineasLeidas> mostrado = AsientoComoSeMuestra(*w.qryDatos, n);
    ASSERT_TRUE(mostrado.has_value());
    {
        UnidadTrabajo u(*otro);
        otro->ejecutar("UPDATE DIARIO SET COMENTARIOS = 'Nómina de marzo' WHERE ASIENTO = :N", {{"N", n}});
        u.confirmar();
    }
    EXPECT_EQ(BorrarAsiento(n, *dm, mostrado), ResultadoAsiento::Cambiado);
    EXPECT_EQ(lineas(n, *otro).size(), 2);
    // Renumbered meanwhile: the number now holds another entry's lines.
    const std::optional<LineasLeidas> primero = AsientoComoSeMuestra(*w.qryDatos, 1);
    ASSERT_TRUE(primero.has_value());
    EXPECT_EQ(BorrarAsiento(1, *otro), ResultadoAsiento::Hecho);
    EXPECT_EQ(RenumerarAsientos(*otro), ResultadoAsiento::Hecho);
    EXPECT_EQ(BorrarAsiento(1, *dm, primero), ResultadoAsiento::Cambiado);
    EXPECT_EQ(lineas(1, *otro), (QStringList{"640-0000001 D 900.00", "465-0000001 H 900.00"}));

    // The entry as shown is deleted, every line of it.
    w.qryDatos->refrescar();
    ASSERT_TRUE(w.qryDatos->localizar("CUENTA_DEBE", "640-0000001"));
    {
        Respuestas r({mrSi});
        w.boton("FlaTcxButton1")->click();
        EXPECT_EQ(r.ultimo().texto, "¿Está seguro de eliminar el asiento seleccionado?");
    }
    EXPECT_EQ(otro->escalar("SELECT COUNT(*) FROM DIARIO").toInt(), 0);
}

// A save that would leave the stored entry unbalanced is refused, with nothing written: here a
// line of the entry that the editor never read (written under its number by code in the same
// unit, as another writer would).
TEST_F(AsientosConcurrentes, UnAsientoQueQuedariaDescuadradoNoSeGraba)
{
    const int n = asiento("570-0000001", "700-0000001", "100.00", "Cobro");
    TfrmAltaDiario f;
    f.prepararModificacion(n);
    ASSERT_TRUE(f.qryDatos->localizar("CUENTA_HABER", "700-0000001"));
    {
        Respuestas r({mrSi});
        f.bBorrar()->click();
    }
    teclear(f, "-", "705-0000001", "100.00", "Otra contrapartida");
    {
        UnidadTrabajo u;
        InsertarApunte(
            {.asiento = n, .cuentaDebe = "572-0000001", .fecha = QDate(Y, 3, 1), .importe = eur("5.00"), .comentario = "Suelta"});
        GrabacionAsiento g{.nuevo = false, .asiento = n, .fecha = QDate(Y, 3, 1)};
        g.leidas = LeerLineasAsiento(n);
        EXPECT_EQ(GrabarAsiento(*f.qryDatos, g), ResultadoAsiento::Descuadrado);
        // Left without committing: the loose line goes too.
    }
    EXPECT_TRUE(f.qryDatos->hayCambiosPendientes());
    EXPECT_EQ(lineas(n, *otro), (QStringList{"570-0000001 D 100.00", "700-0000001 H 100.00"}));
}

// ---------------------------------------------------------------- the VAT books

// One VAT line of an invoice or a credit note: the side, the tax and the base as stored.
struct LineaIva {
    bool debe;
    const char* cuota;
    const char* base;
};

// The VAT book printed from its dialog; the totals line: "base / VAT".
QString totalesLibroIva(bool emitidas)
{
    TfrmLibros w(Libro::Iva);
    w.edDesde()->setFecha(QDate(Y, 1, 1));
    w.edHasta()->setFecha(QDate(Y, 12, 31));
    w.cbUsuario()->setClave(QVariant());
    w.cbSerie()->setClave(QVariant());
    w.chkCompras()->setChecked(!emitidas);
    w.chkVentas()->setChecked(emitidas);
    QString texto;
    prueba::alAparecer<TfrmImprimir>([&](TfrmImprimir* p) {
        for (int i = 0; i < p->documento().numPaginas(); ++i) texto += p->documento().textoPagina(i);
        p->btnSalirClick();
    });
    Respuestas r;
    w.btnImprimir()->click();
    const QRegularExpressionMatch m = QRegularExpression("Suma y sigue: (\\S+) / (\\S+)").match(texto);
    return m.hasMatch() ? m.captured(1) + " / " + m.captured(2) : texto;
}

// Issued and received invoices of base 100 and VAT 21, then a credit note of base 40 and VAT 8.40
// entered by sides (the VAT line on the other side, base as typed) or with negative amounts on
// the invoice's own side: the book nets base and VAT alike.
TEST(LibrosIva, LasRectificativasRestanBaseYCuotaComoSeEntren)
{
    struct Caso {
        const char* nombre;
        bool emitidas;
        QList<LineaIva> lineas;
        const char* totales;
    };
    const Caso casos[] = {
        {"emitida", true, {{false, "21.00", "100.00"}}, "100,00 / 21,00"},
        {"emitida y abono por lados", true, {{false, "21.00", "100.00"}, {true, "8.40", "40.00"}}, "60,00 / 12,60"},
        {"emitida y abono en negativo", true, {{false, "21.00", "100.00"}, {false, "-8.40", "-40.00"}}, "60,00 / 12,60"},
        {"recibida", false, {{true, "21.00", "100.00"}}, "100,00 / 21,00"},
        {"recibida y abono por lados", false, {{true, "21.00", "100.00"}, {false, "8.40", "40.00"}}, "60,00 / 12,60"},
        {"recibida y abono en negativo", false, {{true, "21.00", "100.00"}, {true, "-8.40", "-40.00"}}, "60,00 / 12,60"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BaseDatosPrueba bd;
        plan();
        const char* iva = c.emitidas ? "477-0000021" : "472-0000021";
        const char* parte = c.emitidas ? "430-0000001" : "400-0000001";
        const char* gasto = c.emitidas ? "700-0000001" : "629-0000001";
        UnidadTrabajo u;
        int factura = 0;
        for (const LineaIva& l : c.lineas) {
            // The whole entry of the invoice or credit note, balanced: party, base and VAT.
            const int n = SiguienteAsiento();
            const Currency cuota = eur(l.cuota), base = eur(l.base);
            const bool ivaAlDebe = l.debe;
            const QString numero = QString("F-%1").arg(++factura);
            Apunte a{.asiento = n, .fecha = QDate(Y, 4, factura), .importe = cuota, .comentario = numero, .factura = numero,
                     .contrapartida = parte, .baseImponible = base, .porcentajeIva = eur("21"), .tipo = c.emitidas ? "V" : "C"};
            (ivaAlDebe ? a.cuentaDebe : a.cuentaHaber) = iva;
            InsertarApunte(a);
            Apunte b{.asiento = n, .fecha = a.fecha, .importe = base, .comentario = numero};
            (ivaAlDebe ? b.cuentaDebe : b.cuentaHaber) = gasto;
            InsertarApunte(b);
            Apunte p{.asiento = n, .fecha = a.fecha, .importe = cuota + base, .comentario = numero};
            (ivaAlDebe ? p.cuentaHaber : p.cuentaDebe) = parte;
            InsertarApunte(p);
        }
        u.confirmar();
        EXPECT_EQ(totalesLibroIva(c.emitidas), c.totales);
        prueba::comprobarCuadre();
    }
}

} // namespace
