// Two workstations on one row, through a record window (the base TfrmHijoM) and a second
// attachment: a save after the row was deleted, a delete after it was deleted, a save after the
// same field or another field was changed, and a save while the other one holds the row. Each
// gives its message and keeps, writes or reads again exactly what it says.
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "ejemplos_bases.h"

#include "core/bases/politicaregistro.h"

#include <QAction>

namespace {

enum class Otro { Borra, MismoCampo, OtroCampo, Retiene };
enum class Accion { Grabar, Borrar };

} // namespace

Q_DECLARE_METATYPE(Otro)
Q_DECLARE_METATYPE(Accion)

class TestConflictos : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
        m_semilla = ejemplo::sembrar();
        m_bd->modulo().setEsperaBloqueo(1);
        m_otra = m_bd->segundaConexion();
    }
    void cleanup()
    {
        delete m_e.ventana.data();
        m_unidad.reset();
        m_otra.reset();
        m_bd.reset();
    }

    void conflicto_data()
    {
        QTest::addColumn<Accion>("accion");
        QTest::addColumn<Otro>("otro");
        QTest::addColumn<int>("respuesta");       // to "¿Desea descartar sus cambios...?"; 0: not asked
        QTest::addColumn<QString>("aviso");       // the message after the question to save or delete
        QTest::addColumn<QString>("enPantalla");  // APEYNOM the window shows afterwards ("" : the row is gone)
        QTest::addColumn<bool>("sigueEditando");  // the change kept, in edit, still pending
        QTest::addColumn<QString>("enBase");      // APEYNOM in the database ("" : no row)
        const QString releer = "\r\n" + textosRegistro::preguntaReleer();
        QTest::newRow("grabar tras borrado ajeno, conservar")
            << Accion::Grabar << Otro::Borra << int(mrNo) << Consulta::textoRegistroEliminado() + releer << "MIO" << true << "";
        QTest::newRow("grabar tras borrado ajeno, releer")
            << Accion::Grabar << Otro::Borra << int(mrSi) << Consulta::textoRegistroEliminado() + releer << "" << false << "";
        QTest::newRow("borrar tras borrado ajeno")
            << Accion::Borrar << Otro::Borra << 0 << Consulta::textoRegistroYaEliminado() << "" << false << "";
        QTest::newRow("grabar tras cambio ajeno del mismo campo, conservar")
            << Accion::Grabar << Otro::MismoCampo << int(mrNo) << Consulta::textoRegistroModificado() + releer << "MIO" << true
            << "OTRO";
        QTest::newRow("grabar tras cambio ajeno del mismo campo, releer")
            << Accion::Grabar << Otro::MismoCampo << int(mrSi) << Consulta::textoRegistroModificado() + releer << "OTRO" << false
            << "OTRO";
        QTest::newRow("grabar tras cambio ajeno de otro campo")
            << Accion::Grabar << Otro::OtroCampo << 0 << QString() << "MIO" << false << "MIO";
        QTest::newRow("grabar con la fila retenida en otro puesto")
            << Accion::Grabar << Otro::Retiene << 0
            << QString("El registro de CLIENTES_CON (CODIGO = %1) está en uso en otro puesto: no se ha grabado nada.\r\n"
                       "Inténtelo de nuevo dentro de un momento.") // %1: the row's code
            << "MIO" << true << "LIBRE";
    }

    void conflicto()
    {
        QFETCH(Accion, accion);
        QFETCH(Otro, otro);
        QFETCH(int, respuesta);
        QFETCH(QString, aviso);
        QFETCH(QString, enPantalla);
        QFETCH(bool, sigueEditando);
        QFETCH(QString, enBase);
        const int codigo = m_semilla.libre["CLIENTES_CON"];
        if (aviso.contains("%1")) aviso = aviso.arg(codigo);
        m_e = ejemplo::crear(VarianteRegistro::HijoM);
        m_e.ventana->show();
        Consulta* q = m_e.qry;
        QVERIFY(q->localizar("CODIGO", codigo));
        if (accion == Accion::Grabar) {
            q->editar();
            q->campo("APEYNOM").setTexto("MIO");
        }

        // Meanwhile, at the other workstation.
        const QVariantMap p{{"C", codigo}};
        switch (otro) {
        case Otro::Borra: m_otra->ejecutar("DELETE FROM CLIENTES_CON WHERE CODIGO = :C", p); break;
        case Otro::MismoCampo: m_otra->ejecutar("UPDATE CLIENTES_CON SET APEYNOM = 'OTRO' WHERE CODIGO = :C", p); break;
        case Otro::OtroCampo: m_otra->ejecutar("UPDATE CLIENTES_CON SET TEL = '555' WHERE CODIGO = :C", p); break;
        case Otro::Retiene:
            m_unidad = std::make_unique<UnidadTrabajo>(*m_otra);
            m_otra->ejecutar("UPDATE CLIENTES_CON SET TEL = '555' WHERE CODIGO = :C", p);
            break;
        }

        QStringList esperados{accion == Accion::Grabar ? textosRegistro::preguntaGrabar() : textosRegistro::preguntaBorrar()};
        if (!aviso.isEmpty()) esperados << aviso;
        {
            prueba::Respuestas r({mrSi});
            if (!aviso.isEmpty()) r << (respuesta ? respuesta : int(mrOk));
            m_e.botonRol(accion == Accion::Grabar ? RolBoton::Grabar : RolBoton::Borrar)->trigger();
            QCOMPARE(r.textos(), esperados);
        }

        // What the window shows and keeps.
        QCOMPARE(q->editando(), sigueEditando);
        QCOMPARE(m_e.enEdicion(), sigueEditando);
        QCOMPARE(q->hayCambiosPendientes(), sigueEditando);
        if (enPantalla.isEmpty()) {
            QVERIFY(!q->localizar("CODIGO", codigo));
        } else {
            QCOMPARE(q->valor("CODIGO").toInt(), codigo);
            QCOMPARE(q->valor("APEYNOM").toString(), enPantalla);
        }
        // What the database holds.
        const QVariantMap fila = m_otra->primeraFila("SELECT APEYNOM, TEL FROM CLIENTES_CON WHERE CODIGO = :C", p);
        QCOMPARE(fila.value("APEYNOM").toString(), enBase);
        if (otro == Otro::OtroCampo) QCOMPARE(fila.value("TEL").toString(), QString("555")); // theirs kept too

        // A change kept is saved once the other workstation is done: both changes stay.
        if (otro == Otro::Retiene) {
            m_unidad->confirmar();
            prueba::Respuestas r({mrSi});
            m_e.botonRol(RolBoton::Grabar)->trigger();
            QCOMPARE(r.textos(), QStringList{textosRegistro::preguntaGrabar()});
            QVERIFY(!q->hayCambiosPendientes());
            const QVariantMap ahora = m_otra->primeraFila("SELECT APEYNOM, TEL FROM CLIENTES_CON WHERE CODIGO = :C", p);
            QCOMPARE(ahora.value("APEYNOM").toString(), QString("MIO"));
            QCOMPARE(ahora.value("TEL").toString(), QString("555"));
        }
    }

private:
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    ejemplo::Semilla m_semilla;
    std::unique_ptr<Tdm> m_otra;
    std::unique_ptr<UnidadTrabajo> m_unidad;
    ejemplo::Ejemplo m_e;
};

PLEITORA_QTEST_MAIN(TestConflictos)
#include "tst_conflictos.moc"
