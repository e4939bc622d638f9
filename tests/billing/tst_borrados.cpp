// A refused delete says why, in every directory window, the lookup tables and the retainer
// window, offscreen over a real database: a row another workstation holds (its unit of work
// still open) is in use there, named as the lock names it, and stays current; a row another
// workstation has deleted already is said so and leaves the list, read again; a row other
// tables refer to keeps the window's own message. Nothing of a refused delete stays pending.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "billing/fichaiguala.h"
#include "core/bases/frmhijos.h"
#include "core/bases/politicaregistro.h"
#include "core/data/dm.h"
#include "core/ui/ventanas.h"
#include "directories/clientes.h"
#include "directories/frmtablas.h"
#include "directories/partes.h"
#include "directories/poderes.h"
#include "directories/tablas.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace {

const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kYaEliminado = QStringLiteral("Otro usuario ya ha eliminado este registro.");

// The rows a case needs: :C is the key of the row, 900 a client of the office.
struct Caso {
    const char* nombre;
    void (*mostrar)();
    const char* tabla;
    const char* clave;
    const char* fila;          // INSERT of one row with key :C
    bool modal = false;        // a lookup table, shown modally
    const char* referencia{};  // INSERT of a row of another table referring to :C (none: not tried)
    const char* rechazo{};     // what the window says of a referenced row
};

const Caso kCasos[] = {
    {"clientes contrarios", MostrarClientesContrarios, "CLIENTES_CON", "CODIGO", "INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"abogados propios", MostrarAbogadosPropios, "ABOGADOS", "CODIGO", "INSERT INTO ABOGADOS (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"abogados contrarios", MostrarAbogadosContrarios, "ABOGADOS_CON", "CODIGO",
     "INSERT INTO ABOGADOS_CON (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"procuradores propios", MostrarProcuradoresPropios, "PROCURADORES", "CODIGO",
     "INSERT INTO PROCURADORES (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"procuradores contrarios", MostrarProcuradoresContrarios, "PROCURADORES_CON", "CODIGO",
     "INSERT INTO PROCURADORES_CON (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"colaboradores", MostrarColaboradores, "COLABORADORES", "CODIGO", "INSERT INTO COLABORADORES (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"organismos", MostrarOrganismos, "ORGANISMOS", "CODIGO", "INSERT INTO ORGANISMOS (CODIGO, APEYNOM) VALUES (:C, 'PARTE')"},
    {"juzgados", MostrarJuzgados, "JUZGADOS", "CODIGO", "INSERT INTO JUZGADOS (CODIGO, NOMBRE) VALUES (:C, 'JUZGADO')"},
    {"clientes propios", MostrarClientesPropios, "CLIENTES", "CODIGO",
     "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (:C, 'CLIENTE', 'N')"},
    {"clientes potenciales", MostrarClientesPotenciales, "CLIENTES", "CODIGO",
     "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (:C, 'CLIENTE', 'S')"},
    {"poderes", MostrarPoderes, "PODERES", "NUMERO", "INSERT INTO PODERES (NUMERO, PROTOCOLO) VALUES (:C, '1')"},
    {"igualas", GestionIgualas, "IGUALAS", "CODIGO", "INSERT INTO IGUALAS (CODIGO, NUMERO, ANO, CODCLIENTE) VALUES (:C, :C, 2026, 900)"},
    {"tipos de asunto", EditaTiposAsuntos, "TIPO_ASUNTO", "CODIGO", "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (:C, 'ASUNTO')",
     true, "INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO) VALUES (1, 1, 2026, :C)",
     "Este registro no se puede eliminar porque está incluido en otras \r\ntablas"},
};

QString enUso(const Caso& c, int clave)
{
    return QStringLiteral("El registro de %1 (%2 = %3) está en uso en otro puesto: no se ha grabado nada.\r\n"
                          "Inténtelo de nuevo dentro de un momento.")
        .arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.clave))
        .arg(clave);
}

} // namespace

class TstBorrados : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;

    int contar(const Caso& c, int clave)
    {
        return bd->segundaConexion()
            ->escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :C").arg(QString::fromLatin1(c.tabla), QString::fromLatin1(c.clave)),
                      {{"C", clave}})
            .toInt();
    }

    // The three refusals in the open window `f`.
    template <class Ventana> void borrados(const Caso& c, Ventana* f)
    {
        const QString clave = QString::fromLatin1(c.clave);
        QAction* borrar = f->boton(RolBoton::Borrar);
        QVERIFY(borrar);

        // Held by another workstation: in use there, the row stays and is current.
        QVERIFY(f->qryDatos->localizar(clave, 801));
        {
            auto otra = bd->segundaConexion();
            UnidadTrabajo unidad(*otra);
            QCOMPARE(otra->ejecutar(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = 801").arg(QString::fromLatin1(c.tabla), clave)), 1);
            prueba::Respuestas r({mrSi, mrOk});
            borrar->trigger();
            QCOMPARE(r.textos(), (QStringList{r.textos().value(0), enUso(c, 801)}));
            QCOMPARE(r.ultimo().tipo, int(mtAtencion));
        }
        QVERIFY(!f->qryDatos->hayCambiosPendientes());
        QCOMPARE(f->qryDatos->valor(clave).toInt(), 801);
        QCOMPARE(contar(c, 801), 1);

        // Deleted by another workstation since the list was read: said so, and gone from the list.
        QVERIFY(f->qryDatos->localizar(clave, 802));
        bd->segundaConexion()->ejecutar(QStringLiteral("DELETE FROM %1 WHERE %2 = 802").arg(QString::fromLatin1(c.tabla), clave));
        {
            prueba::Respuestas r({mrSi, mrOk});
            borrar->trigger();
            QCOMPARE(r.textos(), (QStringList{r.textos().value(0), kYaEliminado}));
        }
        QVERIFY(!f->qryDatos->hayCambiosPendientes());
        QVERIFY(!f->qryDatos->localizar(clave, 802));
        QVERIFY(f->qryDatos->localizar(clave, 801));

        // Referred to by other tables: the window's own message.
        if (c.referencia) {
            bd->segundaConexion()->ejecutar(QString::fromLatin1(c.referencia), {{"C", 801}});
            prueba::Respuestas r({mrSi, mrOk});
            borrar->trigger();
            QCOMPARE(r.textos(), (QStringList{r.textos().value(0), QString::fromUtf8(c.rechazo)}));
            QVERIFY(!f->qryDatos->hayCambiosPendientes());
            QCOMPARE(f->qryDatos->valor(clave).toInt(), 801);
        }

        // A delete nothing stands in the way of goes through.
        {
            prueba::Respuestas r({mrSi});
            QVERIFY(f->qryDatos->localizar(clave, 803));
            borrar->trigger();
        }
        QCOMPARE(contar(c, 803), 0);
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
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        bd.reset();
    }

    void rechazosDeBorrado_data()
    {
        QTest::addColumn<int>("indice");
        for (int i = 0; i < int(std::size(kCasos)); ++i) QTest::newRow(kCasos[i].nombre) << i;
    }
    void rechazosDeBorrado()
    {
        QFETCH(int, indice);
        const Caso& c = kCasos[indice];
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        dm->setEsperaBloqueo(1);
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (900, 'TITULAR', 'N')");
        for (int clave : {801, 802, 803}) dm->ejecutar(QString::fromLatin1(c.fila), {{"C", clave}});

        if (c.modal) {
            bool visto = false;
            prueba::alAparecer<TfrmTablaAuxiliar>(
                [&](TfrmTablaAuxiliar* f) {
                    borrados(c, f);
                    f->reject();
                },
                &visto);
            c.mostrar();
            QVERIFY(visto);
            return;
        }
        c.mostrar();
        QMdiSubWindow* sw = m_area->activeSubWindow();
        QVERIFY(sw);
        auto* f = dynamic_cast<VentanaRegistro<TFormIdioma>*>(sw->widget());
        QVERIFY(f);
        borrados(c, f);
    }
};

PLEITORA_QTEST_MAIN(TstBorrados)
#include "tst_borrados.moc"
