// The catalogue of predefined actions, its picker and its editor, offscreen over a real
// database: the group titles (refused with one empty, stored for every workstation, the tabs
// re-captioned, the actions keeping their group's old title), search, delete (nothing on an empty
// group, committed otherwise), the editor's price rule, its description check and its mail
// templates kept in the shared templates folder, and the picker's answer.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "casefiles/actuacionespredefinidas.h"
#include "casefiles/frmactupredefinidas.h"
#include "casefiles/frmaltaactuaciones.h"
#include "casefiles/frmseleccionactuacion.h"
#include "casefiles/gruposactuaciones.h"
#include "casefiles/reglasactuaciones.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

const QString kBorrar = QStringLiteral("¿Está seguro de eliminar la actuación seleccionada?");
const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");

TfrmActuPredefinidas* catalogo() { return VentanaAbierta<TfrmActuPredefinidas>(QStringLiteral("frmActuPredefinidas")); }

QStringList descripciones(PestanasGrupos* p)
{
    p->qryDatos->leerTodo();
    QStringList r;
    for (int i = 0; i < p->qryDatos->filasLeidas(); ++i) r << p->qryDatos->valorEn(i, "DESCRIPCION").toString();
    return r;
}

void accion(int codigo, const char* grupo, int orden, const char* descripcion)
{
    dm->ejecutar("INSERT INTO ACTUACIONES (CODIGO, GRUPO, ORDEN, DESCRIPCION) VALUES (:C, :G, :O, :D)",
                 {{"C", codigo}, {"G", QString::fromUtf8(grupo)}, {"O", orden}, {"D", QString::fromUtf8(descripcion)}});
}

void teclear(QLineEdit* e, const QString& texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

} // namespace

class TstActuPredefinidas : public QObject {
    Q_OBJECT

    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;

    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }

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
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        accion(1, "Jurídico", 3, "CITACIÓN DE TESTIGOS");
        accion(2, "Jurídico", 1, "Citación a juicio");
        accion(3, "Jurídico", 2, "RECURSO");
        accion(4, "Fidelización Clientes", 0, "LLAMADA DE CORTESÍA");
        dm->escalar("select gen_id(GEN_ACTUACIONES, 100) from rdb$database"); // new keys after these
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        plataforma::setAbridor(nullptr);
        mensajes::setRespondedor(nullptr);
        bd.reset();
    }

    // The families and their groups; a group lists its actions by order; the search keeps
    // those whose description begins with the text; the title page hides the list.
    void gruposYBusqueda()
    {
        MostrarActuacionesPredefinidas();
        TfrmActuPredefinidas* f = catalogo();
        QVERIFY(f);
        PestanasGrupos* p = f->pnGrupos;
        QCOMPARE(p->tbFidelizacion->count(), 18);
        QCOMPARE(p->tbTrabajo->count(), 17);
        QCOMPARE(descripciones(p), QStringList{"LLAMADA DE CORTESÍA"});
        p->pcFamilias->setCurrentWidget(p->tsTrabajo);
        QCOMPARE(p->grupoActual(), QString("Jurídico"));
        QCOMPARE(descripciones(p), QStringList({"Citación a juicio", "RECURSO", "CITACIÓN DE TESTIGOS"}));
        QTest::keyClicks(p->edC, "cit");
        QCOMPARE(descripciones(p), QStringList({"Citación a juicio", "CITACIÓN DE TESTIGOS"}));
        p->pcFamilias->setCurrentWidget(f->tsTitulos);
        QVERIFY(p->pnLista->isHidden());
        QVERIFY(!f->btnAlta->isEnabled());
        QVERIFY(!f->btnBorrar->isEnabled());

        QStringList abiertos;
        plataforma::setAbridor([&](const QString& fichero) {
            abiertos << fichero;
            return true;
        });
        p->pcFamilias->setCurrentWidget(p->tsTrabajo);
        QVERIFY(f->btnExcel->isEnabled());
        f->btnExcel->click();
        QCOMPARE(abiertos.size(), 1);
        QCOMPARE(QFileInfo(abiertos[0]).suffix(), QString("xlsx"));
    }

    // Saving the titles with one empty is refused whole; filled, both tables are stored for
    // every workstation, the tabs take the titles and the first family comes back. The actions
    // of a renamed group keep their old title.
    void titulosDeLosGrupos()
    {
        MostrarActuacionesPredefinidas();
        TfrmActuPredefinidas* f = catalogo();
        PestanasGrupos* p = f->pnGrupos;
        p->pcFamilias->setCurrentWidget(f->tsTitulos);
        QCOMPARE(f->edTrabajo[0]->text(), QString("Jurídico"));
        teclear(f->edTrabajo[0], "Civil");
        f->edFidelizacion[17]->setFocus();
        f->edFidelizacion[17]->selectAll();
        QTest::keyClick(f->edFidelizacion[17], Qt::Key_Delete);
        {
            prueba::Respuestas r({mrOk});
            f->btnGuardar->click();
            QCOMPARE(r.textos(), QStringList{"Todos los grupos deben tener un título."});
        }
        QCOMPARE(enOtra("select GRUPO1 from TAB_TRABAJO").toString(), QString("Jurídico"));
        teclear(f->edFidelizacion[17], "Morosos antiguos");
        f->btnGuardar->click();
        QCOMPARE(enOtra("select GRUPO1 from TAB_TRABAJO").toString(), QString("Civil"));
        QCOMPARE(enOtra("select GRUPO18 from TAB_FIDELIZACION").toString(), QString("Morosos antiguos"));
        QCOMPARE(p->pcFamilias->currentWidget(), p->tsFidelizacion);
        QCOMPARE(p->tbTrabajo->tabText(0), QString("Civil"));
        QCOMPARE(p->tbFidelizacion->tabText(17), QString("Morosos antiguos"));
        p->pcFamilias->setCurrentWidget(p->tsTrabajo);
        QCOMPARE(descripciones(p), QStringList());
        QCOMPARE(enOtra("select count(*) from ACTUACIONES where GRUPO = 'Jurídico'").toInt(), 3);

        // "Cancelar" drops what was typed.
        p->pcFamilias->setCurrentWidget(f->tsTitulos);
        teclear(f->edTrabajo[1], "Impuestos");
        f->btnCancelar->click();
        QCOMPARE(f->edTrabajo[1]->text(), QString("Fiscal"));
        QCOMPARE(p->tbTrabajo->tabText(1), QString("Fiscal"));
    }

    // Delete: nothing at all on an empty group; otherwise the question, and the row is gone for
    // every workstation.
    void borrar()
    {
        MostrarActuacionesPredefinidas();
        TfrmActuPredefinidas* f = catalogo();
        PestanasGrupos* p = f->pnGrupos;
        p->tbFidelizacion->setCurrentIndex(5);
        {
            prueba::Respuestas r;
            f->btnBorrar->click();
            QVERIFY(r.textos().isEmpty());
        }
        p->tbFidelizacion->setCurrentIndex(0);
        {
            prueba::Respuestas r({mrNo});
            f->btnBorrar->click();
        }
        QCOMPARE(enOtra("select count(*) from ACTUACIONES").toInt(), 4);
        prueba::Respuestas r({mrSi});
        f->btnBorrar->click();
        QCOMPARE(r.textos(), QStringList{kBorrar});
        QCOMPARE(enOtra("select count(*) from ACTUACIONES where CODIGO = 4").toInt(), 0);
        QVERIFY(p->qryDatos->vacia());
    }

    // The editor on a new action of the current group: the description is required; typing a
    // fixed price clears the other two; saved, it is listed and current.
    void altaConElEditor()
    {
        MostrarActuacionesPredefinidas();
        TfrmActuPredefinidas* f = catalogo();
        PestanasGrupos* p = f->pnGrupos;
        p->pcFamilias->setCurrentWidget(p->tsTrabajo);
        bool visto = false;
        prueba::alAparecer<TfrmAltaActuaciones>(
            [](TfrmAltaActuaciones* e) {
                QCOMPARE(e->edGrupo()->text(), QString("Jurídico"));
                QCOMPARE(e->edOrden()->text(), QString("0"));
                QVERIFY(!e->chkPrioridad()->isChecked());
                QCOMPARE(e->cbTipo()->count(), 8);
                {
                    prueba::Respuestas r({mrOk});
                    e->boton(RolBoton::Grabar)->trigger();
                    QCOMPARE(r.textos(), QStringList{"Debe indicar la descripción de la actuación"});
                    QCOMPARE(r.ultimo().tipo, int(mtInformacion));
                }
                teclear(e->edDescripcion(), "Demanda");
                teclear(e->cbTipo()->lineEdit(), "Burofax");
                teclear(e->edImporteHoras(), "60");
                teclear(e->edUnidades(), "2");
                teclear(e->edImporteFijo(), "150");
                QCOMPARE(e->qryDatos->campo("IMPORTE_HORAS").moneda(), Currency());
                QCOMPARE(e->qryDatos->campo("IMPORTE_UNIDADES").moneda(), Currency());
                QCOMPARE(e->qryDatos->campo("IMPORTE_FIJO").moneda(), Currency::deUnidades(150));
                prueba::Respuestas r({mrSi});
                e->boton(RolBoton::Grabar)->trigger();
                QCOMPARE(r.textos(), QStringList{kGrabar});
            },
            &visto);
        f->btnAlta->click();
        QVERIFY(visto);
        QCOMPARE(p->qryDatos->valor("DESCRIPCION").toString(), QString("Demanda"));
        auto otra = bd->segundaConexion();
        const QVariantMap fila = otra->primeraFila("select * from ACTUACIONES where DESCRIPCION = 'Demanda'");
        QCOMPARE(fila["GRUPO"].toString(), QString("Jurídico"));
        QCOMPARE(fila["PRIORIDAD"].toString(), QString("N"));
        QCOMPARE(fila["TIPO_ACTUACION"].toString(), QString("Burofax"));
        QCOMPARE(fila["IMPORTE_FIJO"].toDouble(), 150.0);
        QCOMPARE(fila["IMPORTE_HORAS"].toDouble(), 0.0);
    }

    // The editor's Word template lists offer the own clients' and case files' templates only,
    // never the starting documents; a mail template chosen elsewhere is copied into the shared
    // templates folder and stored by its name there.
    void plantillasDelEditor()
    {
        for (const auto& [codigo, fuente, nombre] : {std::tuple{10, 56, "CARTACLI"}, {11, 57, "CARTAEXP"}, {12, 58, "CARTACON"}})
            fb::ejecutar(dm->dbInformes, dm->transacion,
                         "INSERT INTO LIST_INFORME (CODLISTADO, CODFUENTE, DESCRIP, NOMBRECORTO, CODTEMA) VALUES (:c, :f, :n, :n, 13)",
                         {{"c", codigo}, {"f", fuente}, {"n", nombre}});
        QTemporaryDir fuera;
        QFile wrl(fuera.filePath("cita.wrl"));
        QVERIFY(wrl.open(QIODevice::WriteOnly));
        wrl.write("<p>Cita</p>");
        wrl.close();

        TfrmAltaActuaciones e;
        QVERIFY(e.abrir(4));
        e.qryWordCrear->leerTodo();
        QStringList ofrecidas;
        for (int i = 0; i < e.qryWordCrear->filasLeidas(); ++i) ofrecidas << e.qryWordCrear->valorEn(i, "NOMBRECORTO").toString();
        QCOMPARE(ofrecidas, QStringList({"CARTACLI", "CARTAEXP"}));

        QVERIFY(e.elegirPlantillaCorreo("MAIL_CREAR", wrl.fileName()));
        QCOMPARE(e.edMailCrear()->text(), QString("cita.wrl"));
        QVERIFY(QFileInfo(CarpetaPlantillasCorreo() + "/cita.wrl").isFile());
        QCOMPARE(FicheroPlantillaCorreo("cita.wrl"), CarpetaPlantillasCorreo() + "/cita.wrl");
        e.show();
        prueba::Respuestas r({mrSi});
        e.boton(RolBoton::Grabar)->trigger();
        QCOMPARE(enOtra("select MAIL_CREAR from ACTUACIONES where CODIGO = 4").toString(), QString("cita.wrl"));
    }

    // The picker: a double click chooses the action; an empty group chooses nothing.
    void selector()
    {
        int codigo = -1;
        bool acepta = true;
        prueba::alAparecer<TfrmSeleccionActuacion>([](TfrmSeleccionActuacion* s) {
            s->pnGrupos->tbFidelizacion->setCurrentIndex(3);
            s->btnAceptar->click();
        });
        SeleccionarActuacionPredefinida(codigo, acepta);
        QCOMPARE(codigo, 0);
        QVERIFY(!acepta);

        prueba::alAparecer<TfrmSeleccionActuacion>([](TfrmSeleccionActuacion* s) {
            s->pnGrupos->pcFamilias->setCurrentWidget(s->pnGrupos->tsTrabajo);
            s->pnGrupos->qryDatos->localizar("CODIGO", 3);
            emit s->pnGrupos->grDatos->dobleClic(s->pnGrupos->qryDatos->filaActual());
        });
        SeleccionarActuacionPredefinida(codigo, acepta);
        QCOMPARE(codigo, 3);
        QVERIFY(acepta);
    }
};

PLEITORA_QTEST_MAIN(TstActuPredefinidas)
#include "tst_actupredefinidas.moc"
