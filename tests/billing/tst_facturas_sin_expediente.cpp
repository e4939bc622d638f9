// The invoice records window offscreen over a real database: a new record and its save, the
// issue with its checks in their order, the entries leaving the list once billed, a second issue
// with nothing left, the invoice the same entries would have had at another workstation, and the
// delete of a record with invoices.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "filas_facturacion.h"

#include "app/servicios.h"
#include "billing/facturacioniguala.h"
#include "billing/fichaiguala.h"
#include "billing/igualas.h"
#include "billing/motorfacturas.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

namespace {

const int kAno = QDate::currentDate().year();
const QDate kHoy = QDate::currentDate();

TfrmFichaIguala* ventana() { return VentanaAbierta<TfrmFichaIguala>(QStringLiteral("frmfacturas")); }

void pulsar(TfrmFichaIguala* w, const char* nombre)
{
    QAction* a = w->boton(QString::fromLatin1(nombre));
    QVERIFY2(a && a->isEnabled(), nombre);
    a->trigger();
}

int contar(const QString& sql, const QVariantMap& p = {}) { return dm->escalar(sql, p).toInt(); }

} // namespace

class TstFacturasSinExpediente : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    int m_cliente = 0;

    // A stored record of the client dated `fecha`, with fees of 1,000 not ticked and a provision
    // of 200.
    int registro(const QDate& fecha)
    {
        UnidadTrabajo u;
        const int codigo = dm->nuevoCodigo("CODIGUALA");
        dm->ejecutar("INSERT INTO FACTURAS (CODIGO, NUMERO, ANO, FECHAALTA, CONCEPTO, CODCLIENTE, CODSERIE, CUENTA_HONORARIOS, "
                     "CUENTA_IVA, CUENTA_IRPF, CUENTA_CLIENTE, CUENTA_PROVISION, PORCENTAJEIVA, PORCENTAJEIRPF) VALUES (:C, :N, :A, "
                     ":F, 'CONSULTA', :CL, 1, '700-0000001', '477-0000021', '475-0000015', '430-0000001', '561-0000001', 21, 15)",
                     {{"C", codigo}, {"N", codigo}, {"A", fecha.year()}, {"F", QDateTime(fecha, QTime(0, 0))}, {"CL", m_cliente}});
        u.confirmar();
        return codigo;
    }
    void conceptos(int codigo)
    {
        UnidadTrabajo u;
        dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO) "
                     "VALUES (:C, :I, 'HONORARIOS', 'Informe', 0, 1000, 'N', 'N')",
                     {{"C", dm->nuevoCodigo("CODCUENTAS")}, {"I", codigo}});
        // Dated as the entries window dates it: a provision is posted when it is written.
        dm->ejecutar("INSERT INTO ESPEDIENTES_CUENTAS (CODIGO, CODIGUALA, TIPO, DESCRIPCION, ENTRADA, SALIDA, FACTURAR, FACTURADO, "
                     "CONTRAPARTIDA, CUENTA_PROVISION, FECHA) VALUES (:C, :I, 'PROVISION', 'Provisión', 200, 0, 'S', 'N', "
                     "'570-0000001', '561-0000001', :F)",
                     {{"C", dm->nuevoCodigo("CODCUENTAS")}, {"I", codigo}, {"F", QDateTime(kHoy, QTime(0, 0))}});
        u.confirmar();
    }
    TfrmFichaIguala* abrir(int codigo)
    {
        GestionFacturasSinExpediente();
        TfrmFichaIguala* w = ventana();
        if (!w) return nullptr;
        if (codigo && !w->qryDatos->localizar("CODIGO", codigo)) return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    }
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        setAreaMdi(m_area);
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        personal.ocultarHacerFacturas = "N";
        datos::planContable();
        m_cliente = datos::cliente("CONSULTADA SL", "430-0000001", "561-0000001");
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) {
            if (auto* w = qobject_cast<TfrmFichaIguala*>(VentanaDeMarco(sw)); w && w->qryDatos->editando()) w->qryDatos->cancelar();
            delete sw;
        }
        serviciosFacturas() = ServiciosFacturas{};
        personal = TRegistroPersonal{};
        bd.reset();
    }

    // A new record: no dates but its own, no period, no months page; the number of the year; the
    // focus on "Concepto"; stored with its client's accounts. "Emitir Factura" shows exactly while
    // "Facturar" is enabled.
    void nuevoRegistro()
    {
        registro(kHoy);
        TfrmFichaIguala* w = abrir(0);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Fichero de facturas"));
        QVERIFY(!w->findChild<QWidget*>("tsMeses") || w->pcFichas()->indexOf(w->findChild<QWidget*>("tsMeses")) < 0);
        QVERIFY(w->boton("btnBuscar")->isVisible());
        QVERIFY(!w->boton("btnImprimir")->isVisible());
        QVERIFY(!w->control("btnEmitirFactura")->isHidden());
        pulsar(w, "binsert");
        QVERIFY(w->control("btnEmitirFactura")->isHidden());
        QCOMPARE(QApplication::focusWidget(), w->control("edConcepto"));
        QVERIFY(w->control("edFechaInicio")->isHidden());
        QVERIFY(w->control("spPeriodo")->isHidden());
        QCOMPARE(w->qryDatos->valor("NUMERO").toInt(), 2);
        w->qryDatos->campo("CODCLIENTE").setEntero(m_cliente);
        {
            prueba::Respuestas r({mrSi});
            pulsar(w, "bpost");
        }
        QVERIFY(!w->qryDatos->editando());
        QVERIFY(!w->control("btnEmitirFactura")->isHidden());
        const QVariantMap f = dm->primeraFila("SELECT * FROM FACTURAS WHERE CODIGO = :C", {{"C", w->qryDatos->valor("CODIGO")}});
        QCOMPARE(f.value("NUMERO").toInt(), 2);
        QCOMPARE(f.value("CUENTA_CLIENTE").toString(), QStringLiteral("430-0000001"));
        QCOMPARE(contar("SELECT COUNT(*) FROM IGUALA_MESES"), 0);
    }

    // The issue: no entries is said first (before the year, here a date of last year); then the
    // date outside the active year; then the question, the invoice with the provision deducted
    // and every entry billed, ticked or not; the entries leave the list; a second issue finds
    // none; the record with an invoice is not deleted.
    void emitir()
    {
        const int fuera = registro(QDate(kAno - 1, 6, 1));
        const int bueno = registro(kHoy);
        conceptos(fuera);
        conceptos(bueno);
        const int vacio = registro(kHoy);
        TfrmFichaIguala* w = abrir(vacio);
        QVERIFY(w);
        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "btnFactura");
            QCOMPARE(r.textos(), QStringList{igualas::kDebeConceptos});
        }
        QVERIFY(w->qryDatos->localizar("CODIGO", fuera));
        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "btnFactura");
            QCOMPARE(r.textos(), QStringList{facturas::kFechaFueraDeEjercicio});
        }
        QVERIFY(w->qryDatos->localizar("CODIGO", bueno));
        QCOMPARE(w->qryConceptos->totalFilas(), 2);
        {
            // No collection or printing is offered while those commands are not registered.
            prueba::Respuestas r({mrSi});
            qobject_cast<QPushButton*>(w->control("btnEmitirFactura"))->click();
            QCOMPARE(r.textos(), QStringList{igualas::kPreguntaEmitir});
        }
        QCOMPARE(w->qryFacturas->totalFilas(), 1);
        QCOMPARE(Currency::deDouble(w->qryFacturas->valor("EUROTOTAL").toDouble()), Currency::deTexto("860"));
        QCOMPARE(Currency::deDouble(w->qryFacturas->valor("EUROPROVISIONES").toDouble()), Currency::deTexto("200"));
        QCOMPARE(w->qryFacturas->valor("ULTFACTURA").toString(), QStringLiteral("0000000001"));
        QCOMPARE(w->qryConceptos->totalFilas(), 0);
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :C AND FACTURADO = 'S' AND CODRECAUDACION = :F",
                        {{"C", bueno}, {"F", w->qryFacturas->valor("CODRECAUDACION")}}),
                 2);
        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "btnFactura");
            QCOMPARE(r.textos(), QStringList{igualas::kDebeConceptos});
        }
        {
            prueba::Respuestas r({mrOk});
            pulsar(w, "bDelete");
            QCOMPARE(r.textos(), QStringList{igualas::kRegistroConFacturas});
        }
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);
    }

    // A record without a VAT account while the office charges 21 % by default: the issue says so
    // and asks first (No by default); No issues nothing, Si issues at 0 %.
    void sinCuentaDeIva()
    {
        const int codigo = registro(kHoy);
        conceptos(codigo);
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE FACTURAS SET CUENTA_IVA = NULL, PORCENTAJEIVA = 0 WHERE CODIGO = :C", {{"C", codigo}});
            u.confirmar();
        }
        TfrmFichaIguala* w = abrir(codigo);
        QVERIFY(w);
        const QString pregunta = QStringLiteral(
            "La factura no tiene cuenta de IVA y el IVA por defecto del despacho es el 21 %: se emitirá al 0 %.\r\n"
            "¿Desea emitirla así?");
        {
            prueba::Respuestas r({mrNo});
            qobject_cast<QPushButton*>(w->control("btnEmitirFactura"))->click();
            QCOMPARE(r.textos(), QStringList{pregunta});
            QVERIFY(r.mostrados().at(0).botones & mbNoPorDefecto);
        }
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
        {
            prueba::Respuestas r({mrSi, mrSi});
            qobject_cast<QPushButton*>(w->control("btnEmitirFactura"))->click();
            QCOMPARE(r.textos(), (QStringList{pregunta, igualas::kPreguntaEmitir}));
        }
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA WHERE EUROIVA = 0"), 1);
    }

    // With the invoice commands registered the issue offers to collect and to print; deleting
    // the invoice from its page, after the question, frees the entries for the next issue.
    void emitirYBorrar()
    {
        RegistrarServicios();
        const int codigo = registro(kHoy);
        conceptos(codigo);
        TfrmFichaIguala* w = abrir(codigo);
        QVERIFY(w);
        {
            prueba::Respuestas r({mrSi, mrNo, mrNo});
            pulsar(w, "btnFactura");
            QCOMPARE(r.textos(), (QStringList{igualas::kPreguntaEmitir, igualas::kPreguntaPagada, igualas::kPreguntaImprimir}));
        }
        QCOMPARE(w->qryConceptos->totalFilas(), 0);
        w->pcFichas()->setCurrentWidget(w->control("tsFacturas"));
        {
            prueba::Respuestas r({mrSi});
            qobject_cast<QPushButton*>(w->control("btnEliminaFactura"))->click();
            QCOMPARE(r.textos(), QStringList{QString::fromUtf8("¿Está seguro de eliminar la factura seleccionada?")});
        }
        QCOMPARE(w->qryFacturas->totalFilas(), 0);
        QCOMPARE(w->qryConceptos->totalFilas(), 2);
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE CODIGUALA = :C AND FACTURADO = 'N' AND CODRECAUDACION IS NULL",
                        {{"C", codigo}}),
                 2);
    }

    // Another workstation invoiced the record after this window listed its entries: the issue is
    // refused, nothing is billed twice, and the list shows what is left.
    void emitidaEnOtroPuesto()
    {
        const int codigo = registro(kHoy);
        conceptos(codigo);
        TfrmFichaIguala* w = abrir(codigo);
        QVERIFY(w);
        QCOMPARE(w->qryConceptos->totalFilas(), 2);
        {
            auto otra = bd->segundaConexion();
            igualas::EmisionFicha e = igualas::LeerFicha(*otra, igualas::Ficha::Factura, codigo);
            e.fecha = kHoy;
            igualas::EmitirFicha(*otra, e);
            otra->desconectar();
        }
        prueba::Respuestas r({mrSi, mrOk});
        pulsar(w, "btnFactura");
        QCOMPARE(r.textos().size(), 2);
        QVERIFY2(r.textos().at(1).startsWith(QStringLiteral("Los conceptos del registro han cambiado")), qPrintable(r.textos().at(1)));
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);
        QCOMPARE(w->qryConceptos->totalFilas(), 0);
    }
};

PLEITORA_QTEST_MAIN(TstFacturasSinExpediente)
#include "tst_facturas_sin_expediente.moc"
