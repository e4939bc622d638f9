// The billing defaults window "Configuración valores por defecto", offscreen over a real database:
// the three account lists take only their groups of the chart (7 for fees, 57 for the two
// counter-accounts), a typed digit or letter opens a list, a save another workstation sees, the
// single defaults row, and a database without a chart of accounts yet.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/settings/ajustes.h"
#include "core/settings/frmhonorarioshora.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>

namespace {

const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");

bool hayPlanContable()
{
    return dm->escalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONTA_CUENTAS'")).toInt() > 0;
}

// The chart of accounts belongs to the accounting; while this database has none, the tests make a
// small one with the columns the lists read.
void sembrarPlan()
{
    if (!hayPlanContable()) {
        dm->ejecutar(QStringLiteral("CREATE TABLE CONTA_CUENTAS (CUENTA CHAR(11) NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(90))"));
    }
    const char* cuentas[][2] = {
        {"700-0000001", "Honorarios"},     {"705-0000000", "Prestaciones de servicios"},
        {"570-0000000", "Caja"},           {"572-0000001", "Banco"},
        {"430-0000001", "Cliente"},        {"477-0000021", "IVA repercutido"},
        {"557-0000000", "Dividendo"},      // begins with 5, not with 57
        {"170-0000000", "Deudas a largo"}, // has a 7, not at the start
    };
    for (const auto& c : cuentas)
        dm->ejecutar(QStringLiteral("INSERT INTO CONTA_CUENTAS (CUENTA, DESCRIPCION) VALUES (:c, :d)"),
                     {{"c", QString::fromLatin1(c[0])}, {"d", QString::fromUtf8(c[1])}});
}

QStringList elementos(ComboBusqueda* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i).trimmed();
    return r;
}

// Chooses the row with that code as the user does (the list's "activated").
bool elegir(ComboBusqueda* c, const QString& cuenta)
{
    const int i = elementos(c).indexOf(cuenta);
    if (i < 0) return false;
    c->setCurrentIndex(i);
    emit c->activated(i);
    return true;
}

void escribir(QLineEdit* e, const QString& texto)
{
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
}

} // namespace

class TstHonorarios : public QObject {
    Q_OBJECT

    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    std::unique_ptr<TfrmHonorariosHora> m_w;

    // The window as its show procedure opens it, shown without a modal loop so the test goes on.
    TfrmHonorariosHora* abrir()
    {
        m_w = std::make_unique<TfrmHonorariosHora>();
        m_w->qryDatos->abrir();
        m_w->show();
        return m_w.get();
    }
    ComboBusqueda* lista(const char* nombre) { return m_w->findChild<ComboBusqueda*>(QString::fromLatin1(nombre)); }

private slots:
    void init() { m_bd = std::make_unique<prueba::BaseDatosPrueba>(); }
    void cleanup()
    {
        m_w.reset();
        m_bd.reset();
    }

    void listasPorGrupo()
    {
        sembrarPlan();
        TfrmHonorariosHora* w = abrir();
        QCOMPARE(w->windowTitle(), QStringLiteral("Configuración valores por defecto"));
        QVERIFY(w->hayPlanContable());
        QCOMPARE(elementos(lista("cbCuentaHonorario")), (QStringList{"700-0000001", "705-0000000"}));
        QCOMPARE(elementos(lista("cbContraProvision")), (QStringList{"570-0000000", "572-0000001"}));
        QCOMPARE(elementos(lista("cbContraCobros")), (QStringList{"570-0000000", "572-0000001"}));
        // Read to their end when the window opened.
        QVERIFY(w->qryCuentasHonorario->todoLeido());
        QVERIFY(w->qryCuentasCobros->todoLeido());

        // A digit or a letter typed in a closed list opens it.
        for (const char tecla : {'5', 'c'}) {
            ComboBusqueda* c = lista("cbContraCobros");
            QVERIFY(!c->view()->isVisible());
            QTest::keyClick(c, tecla);
            QVERIFY(c->view()->isVisible());
            c->hidePopup();
        }
    }

    void grabarEsDuradero()
    {
        sembrarPlan();
        bool visto = false;
        QStringList mensajes;
        prueba::alAparecer<TfrmHonorariosHora>(
            [&](TfrmHonorariosHora* w) {
                // The accounts, the percentages and the hourly fee typed as the user does.
                elegir(w->findChild<ComboBusqueda*>("cbCuentaHonorario"), "705-0000000");
                elegir(w->findChild<ComboBusqueda*>("cbContraProvision"), "572-0000001");
                elegir(w->findChild<ComboBusqueda*>("cbContraCobros"), "570-0000000");
                escribir(w->findChild<QLineEdit*>("edIva"), "10");
                escribir(w->findChild<QLineEdit*>("edIrpf"), "7");
                escribir(w->findChild<EditorImporte*>("edPrecioHora"), "45");
                prueba::Respuestas r({mrSi});
                w->boton(QStringLiteral("bpost"))->trigger();
                mensajes = r.textos();
                w->boton(QStringLiteral("btnSalir"))->trigger();
                if (w->isVisible()) w->reject();
            },
            &visto);
        MostrarHonorariosHora();
        QVERIFY(visto);
        QCOMPARE(mensajes, QStringList{kGrabar});

        auto otra = m_bd->segundaConexion();
        const QVariantMap f = otra->primeraFila(QStringLiteral("SELECT * FROM IVA_IRPF"));
        QCOMPARE(f.value("IVA").toInt(), 10);
        QCOMPARE(f.value("IRPF").toInt(), 7);
        QCOMPARE(f.value("PRECIOHORA").toDouble(), 45.0);
        QCOMPARE(f.value("CUENTA_HONORARIO").toString(), QStringLiteral("705-0000000"));
        QCOMPARE(f.value("CONTRA_PROVISION").toString(), QStringLiteral("572-0000001"));
        QCOMPARE(f.value("CONTRA_COBROS").toString(), QStringLiteral("570-0000000"));
        QCOMPARE(otra->escalar("SELECT COUNT(*) FROM IVA_IRPF").toInt(), 1);
    }

    void unSoloRegistro()
    {
        TfrmHonorariosHora* w = abrir();
        for (const char* n : {"binsert", "bDelete"}) {
            QVERIFY(w->boton(QString::fromLatin1(n)));
            QVERIFY(!w->boton(QString::fromLatin1(n))->isVisible());
            QVERIFY(!w->boton(QString::fromLatin1(n))->isEnabled());
        }
        // Still away after an edit is cancelled (the base enables the browsing buttons again).
        escribir(w->findChild<QLineEdit*>("edIva"), "4");
        {
            prueba::Respuestas r({mrSi});
            w->boton(QStringLiteral("bcancel"))->trigger();
        }
        QVERIFY(!w->qryDatos->editando());
        QVERIFY(!w->boton(QStringLiteral("binsert"))->isEnabled());
        QVERIFY(!w->boton(QStringLiteral("bDelete"))->isEnabled());
        {
            prueba::Respuestas r({mrOk, mrOk});
            QVERIFY(!ejecutarConAviso([w] { w->bInsertClick(); }));
            QVERIFY(ejecutarConAviso([w] { w->bDeleteClick(); }));
            QCOMPARE(r.textos(),
                     (QStringList{QStringLiteral("Los valores por defecto ocupan un único registro: no se puede crear otro"),
                                  QStringLiteral("Los valores por defecto no se pueden eliminar")}));
        }
        QVERIFY(!w->qryDatos->hayCambiosPendientes());
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM IVA_IRPF").toInt(), 1);
    }

    // Until the accounting makes its chart, the window opens without a message (any would fail
    // the test), with empty lists, and still saves the rest.
    void sinPlanContable()
    {
        if (hayPlanContable()) QSKIP("this database already has its chart of accounts");
        prueba::Respuestas r({mrSi});
        TfrmHonorariosHora* w = abrir();
        QVERIFY(!w->hayPlanContable());
        QCOMPARE(lista("cbCuentaHonorario")->count(), 0);
        QCOMPARE(lista("cbContraCobros")->count(), 0);
        QTest::keyClick(lista("cbContraCobros"), '5');
        lista("cbContraCobros")->hidePopup();
        escribir(w->findChild<QLineEdit*>("edIrpf"), "19");
        w->boton(QStringLiteral("bpost"))->trigger();
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QCOMPARE(m_bd->segundaConexion()->escalar("SELECT IRPF FROM IVA_IRPF").toInt(), 19);
    }
};

PLEITORA_QTEST_MAIN(TstHonorarios)
#include "tst_honorarios.moc"
