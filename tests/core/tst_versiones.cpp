// Garbage collection never stalls while the program runs: with a record window open the
// program's only transaction is its read-only reader, and the same row saved 3,000 times through
// the window, with a second workstation attached and idle all the while, leaves the oldest
// snapshot right behind the next transaction and no pile of back versions of the row.
#include "support/estadisticas.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "ejemplos_bases.h"

#include <QAction>

class TestVersiones : public QObject {
    Q_OBJECT
private slots:
    void tresMilGrabacionesConOtroPuestoInactivo()
    {
        auto bd = std::make_unique<prueba::BaseDatosPrueba>();
        const ejemplo::Semilla semilla = ejemplo::sembrar();
        const QString fichero = Tdm::nombreDatos(bd->carpeta());
        auto otra = bd->segundaConexion();
        QCOMPARE(otra->escalar("SELECT COUNT(*) FROM CLIENTES_CON").toInt(), 2); // attached, read, then idle

        const prueba::Cabecera antes = prueba::cabecera(*dm);
        {
            ejemplo::Ejemplo e = ejemplo::crear(VarianteRegistro::HijoM);
            std::unique_ptr<QWidget> ventana(e.ventana.data());
            ventana->show();
            QVERIFY(e.qry->localizar("CODIGO", semilla.libre["CLIENTES_CON"]));
            // With the window open, the program's one transaction is its reader: read only,
            // read committed with record versions.
            const QList<QVariantMap> abiertas = prueba::transaccionesPropias(*dm);
            QCOMPARE(abiertas.size(), 1);
            QCOMPARE(abiertas.first().value("MON$READ_ONLY").toInt(), 1);
            QCOMPARE(abiertas.first().value("MON$ISOLATION_MODE").toInt(), 2);
            prueba::Respuestas r;
            for (int i = 1; i <= 3000; ++i) {
                e.qry->editar();
                e.qry->campo("APEYNOM").setTexto(QStringLiteral("NOMBRE %1").arg(i));
                r << mrSi;
                e.botonRol(RolBoton::Grabar)->trigger();
                if (e.qry->hayCambiosPendientes()) QFAIL(qPrintable(QStringLiteral("grabación %1 sin escribir").arg(i)));
            }
            r.olvidar();
        }
        const prueba::Cabecera despues = prueba::cabecera(*dm);
        QVERIFY2(despues.next - antes.next >= 3000, "every save is a transaction of its own");
        // gstat -h's oldest snapshot: within a few transactions of the next one.
        QVERIFY2(despues.next - despues.oldestSnapshot <= 5,
                 qPrintable(QStringLiteral("oldest snapshot %1, next %2").arg(despues.oldestSnapshot).arg(despues.next)));
        QCOMPARE(otra->escalar("SELECT APEYNOM FROM CLIENTES_CON WHERE CODIGO = :C", {{"C", semilla.libre["CLIENTES_CON"]}}).toString(),
                 QStringLiteral("NOMBRE 3000"));

        otra.reset();
        dm->desconectar();
        const prueba::Versiones v = prueba::versionesTabla(fichero, QStringLiteral("CLIENTES_CON"));
        QCOMPARE(v.registros, 2LL);
        QVERIFY2(v.maximo <= 5, qPrintable(QStringLiteral("%1 back versions of one record").arg(v.maximo)));
    }
};

PLEITORA_QTEST_MAIN(TestVersiones)
#include "tst_versiones.moc"
