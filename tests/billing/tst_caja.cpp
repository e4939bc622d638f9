// The register of issued invoices and its dialogs, offscreen: the year rule, the status line,
// collecting, undoing (refused in a closed year from every window that carries it), returning,
// deleting, a new number and a new direct-debit account.
#include "billing/facturas_prueba.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "billing/cobros.h"
#include "billing/dialogoscobro.h"
#include "billing/facturasemitidas.h"
#include "billing/frmcaja.h"
#include "casefiles/expedientes.h"
#include "directories/clientes.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/util/formato.h"
#include "core/servicios/serviciosfacturas.h"
#include "core/ui/ventanas.h"
#include "core/util/bancos.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace prueba;

namespace {

TfrmCaja* caja() { return VentanaAbierta<TfrmCaja>(QStringLiteral("frmCaja")); }

QStringList numerosDelRegistro()
{
    QStringList r;
    Consulta* q = caja()->qryDatos;
    q->leerTodo();
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, "ULTFACTURA").toString().trimmed();
    return r;
}

void irA(int codigo) { QVERIFY(caja()->qryDatos->localizar("CODRECAUDACION", codigo)); }

template <class T> T* de(QWidget* w, const char* nombre)
{
    T* h = w->findChild<T*>(QString::fromLatin1(nombre));
    if (!h) informarFallo(QStringLiteral("no existe %1").arg(QString::fromLatin1(nombre)));
    return h;
}

DatosCobro cobro(int codigo, const char* importe)
{
    DatosCobro c;
    c.codRecaudacion = codigo;
    c.fecha = QDate(anoActivo(), 4, 1);
    c.importe = moneda(importe);
    c.contrapartida = QStringLiteral("570-0000001");
    return c;
}

} // namespace

class TstCaja : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<BaseDatosPrueba> bd;

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1300, 900);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase()
    {
        setAreaMdi(nullptr);
        delete m_principal;
    }
    void init()
    {
        bd = std::make_unique<BaseDatosPrueba>();
        sembrarFacturacion();
        registrarServiciosFacturas();
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        serviciosFacturas() = ServiciosFacturas{};
        region.Pais = QStringLiteral("España");
        bd.reset();
    }

    // With 2015 active: the year's invoices, a 2014 one collected in 2015, a 2014 one still owing
    // a cent; not a 2014 one paid in full in 2014, nor one of 2016.
    void ejercicioDelRegistro()
    {
        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE EJERCICIOS SET ACTIVADO = 'N'");
            dm->ejecutar("INSERT INTO EJERCICIOS (CODIGO, EJERCICIO, ACTIVADO, CERRADO) VALUES (GEN_ID(GEN_EJERCICIOS, 1), 2015, 'S', 'N')");
            u.confirmar();
        }
        EjercicioActivo = 2015;
        struct Caso {
            const char* numero;
            int ano;
            const char* total;
            const char* cobrado;
            int anoCobro; // 0: no collection
        };
        const Caso casos[] = {{"DE2015", 2015, "121", "0", 0},     {"COBRADA15", 2014, "121", "121", 2015},
                              {"DEBE1CENT", 2014, "121", "120.99", 2014}, {"PAGADA14", 2014, "121", "121", 2014},
                              {"DE2016", 2016, "121", "0", 0}};
        for (const Caso& c : casos) {
            FacturaPrueba f;
            f.numero = c.numero;
            f.emision = QDate(c.ano, 6, 1);
            f.total = c.total;
            f.cobrado = c.cobrado;
            const int codigo = nuevaFactura(f);
            if (c.anoCobro) {
                UnidadTrabajo u;
                dm->ejecutar("INSERT INTO COBRO_BASE (CODIGO, CODRECAUDACION, FECHACOBRO, EUROIMPORTE) "
                             "VALUES (GEN_ID(GEN_COBRO_BASE, 1), :C, :F, :I)",
                             {{"C", codigo}, {"F", QDateTime(QDate(c.anoCobro, 12, 31), QTime(10, 0))}, {"I", dinero(c.cobrado)}});
                u.confirmar();
            }
        }
        GestionFacturasEmitidas();
        QVERIFY(caja());
        QCOMPARE(caja()->windowTitle(), QString("Control de Facturas"));
        QCOMPARE(numerosDelRegistro(), (QStringList{"DEBE1CENT", "COBRADA15", "DE2015"}));
    }

    // Only a user whose billing flag is 'N' opens the register.
    void sinPermiso()
    {
        personal.OcultarFacturacion = QStringLiteral("S");
        Respuestas r({mrOk});
        GestionFacturasEmitidas();
        personal.OcultarFacturacion = QStringLiteral("N");
        QCOMPARE(r.textos(), QStringList{"No tiene privilegios de acceso para acceder a esta zona"});
        QVERIFY(!caja());
    }

    // The status line follows the current invoice; the collection dialog opens with what is
    // pending and stays open on a refusal; collected, the register shows it paid, and collecting
    // again says there is nothing pending.
    void cobrarDesdeElRegistro()
    {
        const int pagada = nuevaFactura({.numero = "0000000001", .cobrado = "121"});
        const int codigo = nuevaFactura({.numero = "0000000002"});
        RegistrarCobro(cobro(codigo, "100"));
        Respuestas r;
        GestionFacturasEmitidas();
        irA(codigo);
        const QString estado = caja()->edObserva()->text();
        QVERIFY2(estado.startsWith("DEUDA PENDIENTE: ") && estado.contains("21,00"), qPrintable(estado));
        QCOMPARE(caja()->qryMovimientos->totalFilas(), 1);

        bool visto = false;
        Currency inicial;
        QString concepto, contrapartida;
        bool abiertoTrasRechazo = false;
        alAparecer<TfrmDarcobro>(
            [&](TfrmDarcobro* f) {
                auto* importe = de<EditorImporte>(f, "edImporte");
                inicial = importe->importe();
                concepto = de<QLineEdit>(f, "edConcepto")->text();
                contrapartida = de<EditorCuenta>(f, "edContrapartida")->cuenta();
                // A date whose fiscal year does not exist (a mistyped year) is refused.
                auto* fecha = de<EditorFecha>(f, "edFecha");
                const QDate hoy = fecha->fecha();
                fecha->setFecha(QDate(2052, 1, 5));
                r << mrOk;
                de<QPushButton>(f, "btnAceptar")->click();
                fecha->setFecha(hoy);
                importe->setImporte(moneda("21.01"));
                r << mrOk;
                de<QPushButton>(f, "btnAceptar")->click();
                abiertoTrasRechazo = f->isVisible();
                importe->setImporte(moneda("21"));
                de<QPushButton>(f, "btnAceptar")->click();
            },
            &visto);
        caja()->acCobrar->trigger();
        QVERIFY(visto);
        QCOMPARE(inicial, moneda("21"));
        QCOMPARE(concepto, QString("Cobro Factura: 0000000002"));
        QCOMPARE(contrapartida, QString("570-0000001"));
        QVERIFY(abiertoTrasRechazo);
        QCOMPARE(r.textos(), QStringList({"No es posible realizar el pago porque no existe el ejercicio 2052",
                                          "Está intentado dar el pago de mas importe del pendiente"}));
        QCOMPARE(cobradoDe(codigo), moneda("121"));
        QCOMPARE(caja()->qryDatos->valor("CODRECAUDACION").toInt(), codigo);
        QCOMPARE(caja()->edObserva()->text(), QString("FACTURA PAGADA TOTALMENTE"));
        QCOMPARE(caja()->qryMovimientos->totalFilas(), 2);

        r.olvidar();
        r << mrOk;
        caja()->acCobrar->trigger();
        QCOMPARE(r.textos(), QStringList{"Este registro no tiene deuda pendiente"});
        QVERIFY(r.ultimo().simple);

        // Called directly on a paid invoice, the dialog is not shown at all.
        bool mostrado = false;
        alAparecer<TfrmDarcobro>([](TfrmDarcobro* f) { f->reject(); }, &mostrado, 300);
        bool acepta = true;
        CobrarFactura(pagada, acepta);
        QTest::qWait(350);
        QVERIFY(!mostrado);
        QVERIFY(!acepta);
    }

    // Undo with the active year closed: refused in every window that carries the command, the
    // register, the case file and the own clients through their own menus, the others through the
    // shared command they call; the collection stays. With the year open the register undoes it.
    void anularConEjercicioCerrado()
    {
        int expediente = 0;
        {
            UnidadTrabajo u;
            expediente = dm->nuevoCodigo("CODEXPEDIENTE");
            dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CERRADO, CIASEGUROS) VALUES (:C, 1, :A, 'N', 'N')",
                         {{"C", expediente}, {"A", anoActivo()}});
            dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (:C, 10)", {{"C", expediente}});
            u.confirmar();
        }
        const int codigo = nuevaFactura({.expediente = expediente});
        RegistrarCobro(cobro(codigo, "121"));
        cerrarEjercicio(anoActivo());
        const QString cerrado = "No es posible anular el pago porque el ejercicio está cerrado";
        Respuestas r;
        for (const char* ventana : {"frmCaja", "frmExpedientesAbiertos", "frmClientesPropios", "frmlistado", "frmIgualas", "frmfacturas"}) {
            r.olvidar();
            r << mrOk;
            const QString nombre = QString::fromLatin1(ventana);
            if (nombre == "frmCaja") {
                GestionFacturasEmitidas();
                irA(codigo);
                caja()->acAnular->trigger();
            } else if (nombre == "frmExpedientesAbiertos" || nombre == "frmClientesPropios") {
                if (nombre == "frmExpedientesAbiertos") AbrirExpediente(expediente);
                else AbrirClientePropio(10);
                QWidget* w = VentanaAbierta(nombre);
                QVERIFY(w);
                de<QAction>(w, "acAnularCobro")->trigger();
            } else {
                serviciosFacturas().AnularCobro(nombre, codigo);
            }
            QCOMPARE(r.textos(), QStringList{cerrado});
            QCOMPARE(cobrosDe(codigo), 1);
        }

        {
            UnidadTrabajo u;
            dm->ejecutar("UPDATE EJERCICIOS SET CERRADO = 'N'");
            u.confirmar();
        }
        r.olvidar();
        r << mrSi;
        irA(codigo);
        caja()->acAnular->trigger();
        QCOMPARE(r.textos(), QStringList{"¿Desea eliminar el pago a la factura seleccionada?"});
        QCOMPARE(cobrosDe(codigo), 0);
        QCOMPARE(lineasDe(codigo, Lineas::Cobros), 0);
        QCOMPARE(caja()->qryDatos->campo("AEUROIMPORTE").moneda(), Currency());
        // The case file's list, open beside it, shows it too.
        Consulta* facturas = VentanaAbierta("frmExpedientesAbiertos")->findChild<Consulta*>("qryFacturas");
        QCOMPARE(facturas->campo("AEUROIMPORTE").moneda(), Currency());

        r.olvidar();
        r << mrOk;
        caja()->acAnular->trigger();
        QCOMPARE(r.textos(), QStringList{"Este registro no está pagado"});
    }

    // A bank return from the register: a date after today is refused in the dialog; the reason is
    // kept to 60 characters; the invoice is returned, out of its remittance and unpaid; a second
    // return is refused. Charged again by a remittance, it can be returned again, and the
    // movements show both returns with their reasons.
    void devolucionDesdeElRegistro()
    {
        const int codigo = nuevaFactura({.remesa = 3});
        comoCobroDeRemesa(RegistrarCobro(cobro(codigo, "121")), 3);
        Respuestas r;
        GestionFacturasEmitidas();
        irA(codigo);
        bool visto = false;
        bool abiertoTrasRechazo = false;
        alAparecer<TfrmDevolucion>(
            [&](TfrmDevolucion* f) {
                QTest::keyClicks(de<QPlainTextEdit>(f, "edMotivo"), QString(70, QLatin1Char('m')));
                // A return dated tomorrow is refused, with the dialog kept open.
                auto* fecha = de<EditorFecha>(f, "edFecha");
                fecha->setFecha(QDate::currentDate().addDays(1));
                r << mrOk;
                de<QPushButton>(f, "btnAceptar")->click();
                abiertoTrasRechazo = f->isVisible();
                fecha->setFecha(QDate::currentDate());
                de<QPushButton>(f, "btnAceptar")->click();
            },
            &visto);
        caja()->acDevolucion->trigger();
        QVERIFY(visto);
        QVERIFY(abiertoTrasRechazo);
        QCOMPARE(r.textos(), QStringList{"La fecha de la devolución no puede ser posterior a la fecha de hoy"});
        const QVariantMap v = dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}});
        QCOMPARE(v.value("DEVUELTO").toString(), QString("S"));
        QCOMPARE(v.value("MOTIVODEVOLUCION").toString(), QString(60, QLatin1Char('m')));
        QCOMPARE(v.value("FECHADEVOLUCION").toDateTime().date(), QDate::currentDate());
        QVERIFY(v.value("CODREMESA_BANCARIA").isNull());
        QCOMPARE(cobrosDe(codigo), 0);
        QCOMPARE(caja()->qryDatos->valor("DEVUELTO").toString(), QString("S"));
        QVERIFY(caja()->edObserva()->text().startsWith("DEUDA PENDIENTE: "));

        r.olvidar();
        r << mrOk;
        caja()->acDevolucion->trigger();
        QCOMPARE(r.textos(), QStringList{"A esta factura ya se le ha aplicado la devolución"});

        comoCobroDeRemesa(RegistrarCobro(cobro(codigo, "121")), 3);
        r.olvidar();
        visto = false;
        alAparecer<TfrmDevolucion>(
            [](TfrmDevolucion* f) {
                QTest::keyClicks(de<QPlainTextEdit>(f, "edMotivo"), "AM04 Fondos insuficientes");
                de<QPushButton>(f, "btnAceptar")->click();
            },
            &visto);
        caja()->acDevolucion->trigger();
        QVERIFY(visto);
        QCOMPARE(r.textos(), QStringList{});
        QCOMPARE(cobrosDe(codigo), 0);
        QCOMPARE(dm->escalar("SELECT MOTIVODEVOLUCION FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}}).toString(),
                 QString("AM04 Fondos insuficientes"));
        // Newest first: the second return, its collection, the first return, the first collection.
        auto* movimientos = caja()->findChild<RejillaDatos*>("grMovimientos");
        QVERIFY(movimientos);
        QAbstractItemModel* m = movimientos->modelo();
        QStringList vistos;
        for (int i = 0; i < m->rowCount(); ++i)
            vistos << m->index(i, 2).data().toString() + " " + m->index(i, 3).data().toString() + " " + m->index(i, 1).data().toString();
        const QString importe = formatearImporte(moneda("121"));
        QCOMPARE(vistos, (QStringList{"Devolución AM04 Fondos insuficientes -" + importe, "Cobro  " + importe,
                                      "Devolución " + QString(60, QLatin1Char('m')) + " -" + importe, "Cobro  " + importe}));
    }

    // "Borrar": a collected invoice is refused; an unpaid one goes after the register's question.
    void borrarDesdeElRegistro()
    {
        const int pagada = nuevaFactura({.numero = "0000000001", .cobrado = "0.01"});
        const int codigo = nuevaFactura({.numero = "0000000002"});
        Respuestas r({mrOk});
        GestionFacturasEmitidas();
        irA(pagada);
        caja()->boton("btnBorrar")->trigger();
        QCOMPARE(r.textos(), QStringList{"La factura no se puede eliminar porque está pagada, antes \r\ndebe eliminar el cobro"});
        r.olvidar();
        r << mrSi;
        irA(codigo);
        caja()->boton("btnBorrar")->trigger();
        QCOMPARE(r.textos(), QStringList{"¿Está seguro de eliminar el registro actual?"});
        QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        QCOMPARE(numerosDelRegistro(), QStringList{"0000000001"});
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM VOLUNTA").toInt(), 1);
    }

    // The number box takes digits (a letter deletes the digit before it) and fills to ten; the
    // invoice's own number is refused; a free one is written and shown in the register.
    void nuevoNumeroDesdeElRegistro()
    {
        const int codigo = nuevaFactura({.numero = "0000000001"});
        Respuestas r;
        GestionFacturasEmitidas();
        irA(codigo);
        alAparecer<TfrmCambiaFactura>([&r](TfrmCambiaFactura* f) {
            auto* numero = de<QLineEdit>(f, "edFactura");
            numero->selectAll();
            QTest::keyClicks(numero, "1");
            r << mrOk;
            de<QPushButton>(f, "btnGrabar")->click(); // its own number
            numero->selectAll();
            QTest::keyClicks(numero, "25x7");
            r << mrOk;
            de<QPushButton>(f, "btnGrabar")->click();
        });
        QTest::mouseClick(de<QPushButton>(caja(), "btnCambiaNumero"), Qt::LeftButton);
        QCOMPARE(r.textos(), (QStringList{"El número de factura ya existe", "El número de factura se ha cambiado correctamente"}));
        QCOMPARE(caja()->qryDatos->valor("ULTFACTURA").toString(), QString("0000000027"));
    }

    // The direct-debit account: in Spain an account without its IBAN prefix stops the save with
    // the IBAN message; a right one is written with a new mandate reference at each save.
    // Elsewhere an empty prefix stays empty.
    void domiciliacion()
    {
        const int codigo = nuevaFactura({});
        const QString prefijo = prefijoIBAN("2100", "0418", "45", "0200051332");
        QVERIFY(!prefijo.isEmpty());
        auto rellenar = [](const QString& iban) {
            alAparecer<TfrmDomiRecibo>([iban](TfrmDomiRecibo* f) {
                de<QLineEdit>(f, "edIban")->setText(iban);
                de<QLineEdit>(f, "edBanco")->setText("2100");
                de<QLineEdit>(f, "edSucursal")->setText("418");
                de<QLineEdit>(f, "edDc")->setText("45");
                de<QLineEdit>(f, "edCuenta")->setText("200051332");
                de<QPushButton>(f, "btnGrabar")->click();
                if (f->isVisible()) f->reject();
            });
        };
        auto fila = [codigo] { return dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}}); };
        Respuestas r({mrOk});
        rellenar("");
        CambiaDomiciliacion(codigo);
        QCOMPARE(r.textos(), QStringList{"El número de cuenta IBAN no es correcto"});
        QCOMPARE(fila().value("CLIENTE_SUCURSAL").toString(), QString("0001"));

        r.olvidar();
        r << mrOk;
        rellenar(prefijo);
        CambiaDomiciliacion(codigo);
        QCOMPARE(r.textos(), QStringList{"La domiciliación se ha cambiado correctamente"});
        const QVariantMap v = fila();
        QCOMPARE(v.value("CLIENTE_SUCURSAL").toString(), QString("0418"));
        QCOMPARE(v.value("CLIENTE_CUENTA").toString(), QString("0200051332"));
        const QString referencia = v.value("REFDOMICI").toString();
        QVERIFY2(QRegularExpression("^[0-9]{11}$").match(referencia).hasMatch(), qPrintable(referencia));

        r << mrOk;
        rellenar(prefijo);
        CambiaDomiciliacion(codigo);
        QVERIFY(fila().value("REFDOMICI").toString() != referencia);

        region.Pais = QStringLiteral("Francia");
        r << mrOk;
        rellenar("");
        CambiaDomiciliacion(codigo);
        QCOMPARE(fila().value("CLIENTE_IBAN").toString(), QString());
        QCOMPARE(fila().value("CLIENTE_BANCO").toString(), QString("2100"));
    }

    // Emptying the account of an invoice waiting in a remittance not charged yet: the save says
    // so, and the invoice is out of the remittance (it cannot be charged without an account).
    void domiciliacionVaciaSaleDeLaRemesa()
    {
        const int codigo = nuevaFactura({.remesa = 5});
        alAparecer<TfrmDomiRecibo>([](TfrmDomiRecibo* f) {
            for (const char* caja : {"edIban", "edBanco", "edSucursal", "edDc", "edCuenta"}) de<QLineEdit>(f, caja)->clear();
            de<QPushButton>(f, "btnGrabar")->click();
            if (f->isVisible()) f->reject();
        });
        Respuestas r({mrOk, mrOk});
        CambiaDomiciliacion(codigo);
        QCOMPARE(r.textos(), (QStringList{"La domiciliación se ha cambiado correctamente",
                                          "La factura ya no tiene cuenta de domiciliación: ha salido de la remesa 5, que aún no se "
                                          "ha cobrado"}));
        const QVariantMap v = dm->primeraFila("SELECT * FROM VOLUNTA WHERE CODRECAUDACION = :C", {{"C", codigo}});
        QCOMPARE(v.value("CLIENTE_BANCO").toString(), QString());
        QVERIFY(v.value("CODREMESA_BANCARIA").isNull());
    }
};

PLEITORA_QTEST_MAIN(TstCaja)
#include "tst_caja.moc"
