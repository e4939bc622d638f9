// The issue dialog and the pro-forma register, offscreen over a real database: what the dialog
// fills in and computes, the keys its boxes take, the questions after an issue (each only while
// its service is registered), a number taken or entries changed meanwhile, a case file without
// client; the register's transfer, durable before the user is told, and its delete.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "filas_facturacion.h"

#include "billing/cuentasexpediente.h"
#include "billing/facturar.h"
#include "billing/motorfacturas.h"
#include "billing/proformas.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "core/util/formato.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

const int kAno = QDate::currentDate().year();
const QString kGenerar = QStringLiteral("¿Está seguro de generar la factura?");
const QString kPagada = QStringLiteral("La factura se ha generado correctamente,¿Desea dar la \r\nfactura como pagada?");
const QString kImprimir = QStringLiteral("¿Desea imprimir la factura?");
const QString kImprimirProforma = QStringLiteral("¿Desea imprimir la factura proforma?");
const QString kTraspasar = QStringLiteral("¿Está seguro de traspasar la factura proforma?");

template <class T = QWidget>
T* hijo(QWidget* w, const char* nombre)
{
    T* h = w->findChild<T*>(QString::fromLatin1(nombre));
    if (!h) prueba::informarFallo(QStringLiteral("no existe el control %1").arg(QString::fromLatin1(nombre)));
    return h;
}

QString texto(QWidget* w, const char* nombre) { return hijo<QLineEdit>(w, nombre)->text(); }
Currency importe(QWidget* w, const char* nombre) { return hijo<EditorImporte>(w, nombre)->importe(); }

int contar(const QString& sql, const QVariantMap& p = {}) { return dm->escalar(sql, p).toInt(); }

} // namespace

class TstFacturar : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    QMainWindow* m_principal = nullptr;
    int m_cliente = 0;
    int m_expediente = 0;

    // Fees 1000, expenses 50, an outlay of 30 and a provision of 200, pending.
    int expediente(int numero, bool conCliente = true)
    {
        const int e = datos::expediente(kAno, numero, conCliente ? std::initializer_list<int>{m_cliente} : std::initializer_list<int>{});
        datos::concepto(e, "HONORARIOS", "1000", QDate::currentDate(), {}, {}, "Demanda");
        datos::concepto(e, "GASTO", "50", QDate::currentDate(), {}, {}, "Copias");
        datos::concepto(e, "SUPLIDO", "30", QDate::currentDate(), "570-0000001", "555-0000001", "Tasa");
        datos::concepto(e, "PROVISION", "200", QDate::currentDate(), "570-0000001", "561-0000001", "Provision");
        return e;
    }

    // Opens the issue dialog; `accion` gets it and the dialog is closed afterwards if still open.
    void enDialogo(const std::function<void(TfrmFacturar*)>& accion, bool proforma = false, int expediente = 0)
    {
        bool visto = false;
        prueba::alAparecer<TfrmFacturar>(
            [&](TfrmFacturar* w) {
                accion(w);
                if (w->isVisible()) w->reject();
            },
            &visto);
        GeneraFactura(expediente ? expediente : m_expediente, proforma);
        QVERIFY(visto);
    }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        auto* area = new QMdiArea;
        m_principal->setCentralWidget(area);
        m_principal->resize(1300, 900);
        m_principal->show();
        setAreaMdi(area);
    }
    void cleanupTestCase()
    {
        setAreaMdi(nullptr);
        delete m_principal;
    }
    void init()
    {
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
        aplicarFormatoRegion(QStringLiteral("España"), QStringLiteral("EUR"));
        datos::planContable();
        m_cliente = datos::cliente(QStringLiteral("GARCIA LOPEZ, ANA"), QStringLiteral("430-0000001"), QStringLiteral("561-0000001"));
        m_expediente = expediente(7);
        serviciosFacturas() = ServiciosFacturas{};
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : areaMdi()->subWindowList()) delete sw;
        serviciosFacturas() = ServiciosFacturas{};
        personal.OcultarFacturacion = QStringLiteral("N");
        m_bd.reset();
    }

    // The dialog fills the client's data, the next number of the first series, the accounts with
    // the office's default rates, and computes the worked example as the discount is typed.
    void abrirYCalcular()
    {
        enDialogo([&](TfrmFacturar* w) {
            QCOMPARE(hijo<QLabel>(w, "lblTitulo")->text(), QString(" NUEVA FACTURA"));
            QCOMPARE(texto(w, "edNumeroFactura"), QString("0000000001"));
            QCOMPARE(texto(w, "edExpediente"), QString("7"));
            QCOMPARE(texto(w, "edAno"), QString::number(kAno));
            QCOMPARE(texto(w, "edNombre"), QString("GARCIA LOPEZ, ANA"));
            QCOMPARE(texto(w, "edPoblacion"), QString("MADRID"));
            QCOMPARE(texto(w, "edCuentaCliente"), QString("430-0000001"));
            QCOMPARE(texto(w, "edCuentaHonorarios"), QString("700-0000001"));
            QCOMPARE(hijo<ComboBusqueda>(w, "cbCuentaIva")->clave().toString(), QString("477-0000021"));
            QCOMPARE(hijo<ComboBusqueda>(w, "cbCuentaIrpf")->clave().toString(), QString("475-0000015"));
            QCOMPARE(texto(w, "edIva"), QString("21"));
            QCOMPARE(texto(w, "edIrpf"), QString("15"));
            QCOMPARE(hijo<QLabel>(w, "lblCuentaIva")->text(), QString("IVA REPERCUTIDO 21%"));
            QCOMPARE(w->qryConceptos->filasLeidas(), 4);
            QCOMPARE(importe(w, "edTotal"), Currency::deTexto("943.00")); // 30 + 50 + 1000 + 220.50 - 157.50 - 200
            auto* dto = hijo<EditorImporte>(w, "edDescuento");
            dto->setImporte(Currency::deUnidades(10));
            emit dto->importeEditado(Currency::deUnidades(10));
            QCOMPARE(importe(w, "edDto"), Currency::deTexto("100.00"));
            QCOMPARE(importe(w, "edTotalIva"), Currency::deTexto("199.50"));
            QCOMPARE(importe(w, "edTotalIrpf"), Currency::deTexto("142.50"));
            QCOMPARE(importe(w, "edTotal"), Currency::deTexto("837.00"));
            // Another VAT account brings its rate.
            auto* iva = hijo<ComboBusqueda>(w, "cbCuentaIva");
            iva->setClave(QString("477-0000010"));
            emit iva->claveEditada(iva->clave());
            QCOMPARE(texto(w, "edIva"), QString("10"));
            QCOMPARE(importe(w, "edTotalIva"), Currency::deTexto("95.00"));
        });
        enDialogo([&](TfrmFacturar* w) { QCOMPARE(hijo<QLabel>(w, "lblTitulo")->text(), QString(" NUEVA FACTURA PROFORMA")); }, true);
    }

    // No account is preset when none carries the default rate.
    void sinCuentaConLaTasa()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE IVA_IRPF SET IVA = 7, IRPF = 0");
            u.confirmar();
        }
        enDialogo([&](TfrmFacturar* w) {
            QVERIFY(hijo<ComboBusqueda>(w, "cbCuentaIva")->clave().isNull());
            QVERIFY(hijo<ComboBusqueda>(w, "cbCuentaIrpf")->clave().isNull());
            QCOMPARE(texto(w, "edIva"), QString("0"));
            QCOMPARE(importe(w, "edTotal"), Currency::deTexto("880.00"));
        });
    }

    // A new office: no account of the chart carries the default rates (21 % and 15 %), so none is
    // chosen. The issue says what is missing and asks first, with "No" the default answer: No
    // leaves the dialog open and nothing written; Si issues at 0 %.
    void sinCuentasDeImpuestos()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE CONTA_CUENTAS SET PORCENTAJEIVA = 0, PORCENTAJEIRPF = 0");
            u.confirmar();
        }
        const QString pregunta = QStringLiteral(
            "La factura no tiene cuenta de IVA y el IVA por defecto del despacho es el 21 % y no tiene cuenta de IRPF y la "
            "retención por defecto del despacho es el 15 %: se emitirá al 0 %.\r\n¿Desea emitirla así?");
        enDialogo([&](TfrmFacturar* w) {
            QVERIFY(hijo<ComboBusqueda>(w, "cbCuentaIva")->clave().isNull());
            {
                prueba::Respuestas r({mrNo});
                w->btnFacturarClick();
                QCOMPARE(r.textos(), QStringList{pregunta});
                QVERIFY(r.mostrados().at(0).botones & mbNoPorDefecto);
            }
            QVERIFY(w->isVisible());
            QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
            {
                prueba::Respuestas r({mrSi, mrSi});
                w->btnFacturarClick();
                QCOMPARE(r.textos(), (QStringList{pregunta, kGenerar}));
            }
        });
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA WHERE EUROIVA = 0 AND EUROIRPF = 0 AND PORCENTAJEIVA = 0"), 1);

        // With the office charging no VAT nor IRPF there is nothing to ask.
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE IVA_IRPF SET IVA = 0, IRPF = 0");
            u.confirmar();
        }
        const int otro = expediente(8);
        prueba::Respuestas r({mrSi});
        enDialogo([&](TfrmFacturar* w) { w->btnFacturarClick(); }, false, otro);
        QCOMPARE(r.textos(), QStringList{kGenerar});
    }

    // The number takes digits only (another key erases the last one); postal code and bank boxes
    // digits and the comma; the town is free text.
    void teclas()
    {
        enDialogo([&](TfrmFacturar* w) {
            auto teclear = [&](const char* caja, const char* t) {
                auto* e = hijo<QLineEdit>(w, caja);
                e->clear();
                e->setFocus();
                QTest::keyClicks(e, t);
                return e->text();
            };
            QCOMPARE(teclear("edNumeroFactura", "12a3,"), QString("1"));
            QCOMPARE(teclear("edCP", "28,0x1"), QString("28,1"));
            QCOMPARE(teclear("edBanco", "21-0"), QString("20"));
            QCOMPARE(teclear("edPoblacion", "Las Rozas 2"), QString("Las Rozas 2"));
        });
    }

    // After an issue: an invoice asks to record the payment and then to print, each only while its
    // service is registered; a pro-forma asks only to print. The dialog closes.
    void preguntasTrasEmitir_data()
    {
        QTest::addColumn<bool>("proforma");
        QTest::addColumn<bool>("cobro");
        QTest::addColumn<bool>("impresion");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QStringList>("llamadas");
        QTest::newRow("factura, sin servicios") << false << false << false << QStringList{kGenerar} << QStringList{};
        QTest::newRow("factura, cobro") << false << true << false << QStringList{kGenerar, kPagada} << QStringList{"cobrar"};
        QTest::newRow("factura, cobro e impresión") << false << true << true << QStringList{kGenerar, kPagada, kImprimir}
                                                    << QStringList{"cobrar", "imprimir factura"};
        QTest::newRow("proforma, cobro e impresión") << true << true << true << QStringList{kGenerar, kImprimirProforma}
                                                     << QStringList{"imprimir proforma"};
    }
    void preguntasTrasEmitir()
    {
        QFETCH(bool, proforma);
        QFETCH(bool, cobro);
        QFETCH(bool, impresion);
        QFETCH(QStringList, mensajes);
        QFETCH(QStringList, llamadas);
        QStringList hechas;
        int clave = 0;
        if (cobro) serviciosFacturas().CobrarFactura = [&](int k, bool& acepta) {
                hechas << "cobrar";
                clave = k;
                acepta = true;
            };
        if (impresion) serviciosFacturas().ImprimeFactura = [&](int k, bool p) {
                hechas << (p ? "imprimir proforma" : "imprimir factura");
                clave = k;
            };
        prueba::Respuestas r;
        for (int i = 0; i < mensajes.size(); ++i) r << mrSi;
        int emitida = 0;
        enDialogo(
            [&](TfrmFacturar* w) {
                w->btnFacturarClick();
                emitida = w->codRecaudacion();
                QVERIFY(!w->isVisible());
            },
            proforma);
        QCOMPARE(r.textos(), mensajes);
        QCOMPARE(hechas, llamadas);
        QVERIFY(emitida != 0);
        if (!llamadas.isEmpty()) QCOMPARE(clave, emitida);
        QCOMPARE(contar(proforma ? "SELECT COUNT(*) FROM PRE_VOLUNTA" : "SELECT COUNT(*) FROM VOLUNTA"), 1);
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE FACTURADO = 'S' AND CODRECAUDACION = :K", {{"K", emitida}}), 4);
    }

    // A typed number that is taken is refused and the dialog stays open with nothing written; a
    // free one issues.
    void numeroOcupado()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("INSERT INTO VOLUNTA (CODRECAUDACION, CODSERIE, ULTFACTURA) VALUES (900, 1, '0000000005')");
            u.confirmar();
        }
        prueba::Respuestas r({mrSi, mrOk, mrSi});
        enDialogo([&](TfrmFacturar* w) {
            QCOMPARE(texto(w, "edNumeroFactura"), QString("0000000006"));
            hijo<QLineEdit>(w, "edNumeroFactura")->setText("5");
            w->btnFacturarClick();
            QCOMPARE(r.ultimo().texto, facturas::kNumeroExiste);
            QVERIFY(w->isVisible());
            QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);
            QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE FACTURADO = 'S'"), 0);
            hijo<QLineEdit>(w, "edNumeroFactura")->setText("77");
            w->btnFacturarClick();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA WHERE ULTFACTURA = '0000000077'"), 1);
    }

    // Entries changed at another workstation after the dialog opened: refused with a message, the
    // dialog shows the pending entries and totals again, and the next "&Facturar" bills them all.
    void conceptosCambiadosEnOtroPuesto()
    {
        prueba::Respuestas r({mrSi, mrOk, mrSi});
        enDialogo([&](TfrmFacturar* w) {
            auto otra = m_bd->segundaConexion();
            datos::concepto(m_expediente, "HONORARIOS", "100", QDate::currentDate(), {}, {}, "Vista", "S", *otra);
            otra->desconectar();
            w->btnFacturarClick();
            QCOMPARE(r.ultimo().texto, facturas::kConceptosCambiados);
            QVERIFY(w->isVisible());
            QCOMPARE(w->qryConceptos->filasLeidas(), 5);
            QCOMPARE(w->totales().honorarios, Currency::deUnidades(1100));
            w->btnFacturarClick();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE FACTURADO = 'N'"), 0);
        QCOMPARE(dm->escalar("SELECT EUROHONORARIOS FROM VOLUNTA").toDouble(), 1100.0);
    }

    // A case file without principal client is refused before the question, focus on the name.
    void sinClientePrincipal()
    {
        const int sinCliente = expediente(8, false);
        prueba::Respuestas r({mrOk});
        enDialogo(
            [&](TfrmFacturar* w) {
                w->btnFacturarClick();
                QCOMPARE(r.ultimo().texto, kSinClientePrincipal);
                QCOMPARE(w->focusWidget(), hijo<QLineEdit>(w, "edNombre"));
                QVERIFY(w->isVisible());
            },
            false, sinCliente);
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 0);
    }

    // The entries window issues through the dialog: "Realizar &Factura" opens it on the case file.
    void desdeLasCuentas()
    {
        prueba::Respuestas r({mrSi});
        bool cuentas = false, dialogo = false;
        prueba::alAparecer<TfrmCuentas>(
            [&](TfrmCuentas* c) {
                prueba::alAparecer<TfrmFacturar>([&](TfrmFacturar* f) { f->btnFacturarClick(); }, &dialogo);
                hijo<QPushButton>(c, "btnFactura")->click();
                QCOMPARE(c->qryCuentas->valor("FACTURADO").toString(), QString("S"));
                c->reject();
            },
            &cuentas);
        MostrarCuentasExpediente(m_expediente, "7", QString::number(kAno));
        QVERIFY(cuentas);
        QVERIFY(dialogo);
        QCOMPARE(contar("SELECT COUNT(*) FROM VOLUNTA"), 1);
    }

    // The register: only for users whose flag is 'N'; the pro-formas listed newest first in red
    // (nothing collected); the transfer is durable when the user is told, and the list forgets it.
    void registroYTraspaso()
    {
        personal.OcultarFacturacion = QStringLiteral("S");
        {
            prueba::Respuestas r({mrOk});
            GestionProformas();
            QCOMPARE(r.ultimo().texto, QString("No tiene privilegios de acceso para acceder a esta zona"));
            QVERIFY(!VentanaAbierta("frmproforma"));
        }
        personal.OcultarFacturacion = QStringLiteral("N");
        const int segundo = expediente(9);
        for (int e : {m_expediente, segundo}) {
            prueba::Respuestas r({mrSi});
            enDialogo([&](TfrmFacturar* w) { w->btnFacturarClick(); }, true, e);
        }
        GestionProformas();
        auto* w = VentanaAbierta<Tfrmproforma>("frmproforma");
        QVERIFY(w);
        w->qryDatos->leerTodo();
        QCOMPARE(w->qryDatos->filasLeidas(), 2);
        QCOMPARE(w->qryDatos->valorEn(0, "EXPEDIENTE_NUMERO").toString(), QString("9/%1").arg(kAno));
        QCOMPARE(w->grTabla->modelo()->data(w->grTabla->modelo()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!w->boton("btnImprimir")->isEnabled());

        const int clave = w->qryDatos->valor("CODRECAUDACION").toInt();
        QStringList vistos;
        int enLaOtra = -1;
        mensajes::setRespondedor([&](const mensajes::Mostrado& m) {
            vistos << m.texto;
            if (m.texto == "El proceso ha finalizado correctamente") {
                auto otra = m_bd->segundaConexion();
                enLaOtra = otra->escalar("SELECT COUNT(*) FROM VOLUNTA WHERE CODRECAUDACION = :K", {{"K", clave}}).toInt();
                otra->desconectar();
            }
            return (m.botones & mbSi) ? int(mrSi) : int(mrOk);
        });
        w->boton("btnAdicional")->trigger();
        mensajes::setRespondedor(nullptr);
        QCOMPARE(vistos, (QStringList{kTraspasar, "El proceso ha finalizado correctamente"}));
        QCOMPARE(enLaOtra, 1);
        QCOMPARE(w->qryDatos->totalFilas(), 1);
        QCOMPARE(dm->escalar("SELECT ULTFACTURA FROM VOLUNTA WHERE CODRECAUDACION = :K", {{"K", clave}}).toString(),
                 QString("0000000001"));
    }

    // Deleting from the register: a collected pro-forma is refused first; otherwise the question,
    // and its entries are pending again. In a closed year the transfer is refused before asking.
    void registroBorrarYEjercicioCerrado()
    {
        {
            prueba::Respuestas r({mrSi});
            enDialogo([&](TfrmFacturar* w) { w->btnFacturarClick(); }, true);
        }
        GestionProformas();
        auto* w = VentanaAbierta<Tfrmproforma>("frmproforma");
        QVERIFY(w);
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'S' WHERE ACTIVADO = 'S'");
            u.confirmar();
        }
        {
            prueba::Respuestas r({mrOk});
            w->boton("btnAdicional")->trigger();
            QCOMPARE(r.textos(), QStringList{facturas::kEjercicioCerrado});
        }
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE PRE_VOLUNTA SET AEUROIMPORTE = 5");
            u.confirmar();
        }
        w->qryDatos->refrescar();
        {
            prueba::Respuestas r({mrOk});
            w->boton("btnBorrar")->trigger();
            QCOMPARE(r.textos(), QStringList{facturas::kProformaPagada});
        }
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE PRE_VOLUNTA SET AEUROIMPORTE = 0");
            u.confirmar();
        }
        w->qryDatos->refrescar();
        {
            prueba::Respuestas r({mrSi});
            w->boton("btnBorrar")->trigger();
            QCOMPARE(r.textos(), QStringList{"¿Está seguro de eliminar el registro actual?"});
        }
        QCOMPARE(w->qryDatos->totalFilas(), 0);
        QCOMPARE(contar("SELECT COUNT(*) FROM ESPEDIENTES_CUENTAS WHERE FACTURADO = 'N'"), 4);
    }
};

PLEITORA_QTEST_MAIN(TstFacturar)
#include "tst_facturar.moc"
