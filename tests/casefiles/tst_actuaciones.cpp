// The actions window of a case file, offscreen over a real database: a new action's defaults,
// the price and duration as the user types, the save checks, "No" and "Si" to the save question
// with the action and its agenda entry as another workstation sees them, a save that fails
// leaving nothing stored and the action still in edit, the reminder taken away, the delete, a
// predefined action loaded through the picker, and what a saved action sets off: a Word document
// really merged and a mail really delivered to the test's SMTP server.
#include "platform/docx_prueba.h"
#include "support/analisis_correo.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "support/sumidero_smtp.h"

#include "app/servicios.h"
#include "casefiles/actuaciones.h"
#include "casefiles/agendadatos.h"
#include "core/util/carpetas.h"
#include "core/ui/documentos.h"
#include "casefiles/expedientes.h"
#include "casefiles/expedientesabiertos.h"
#include "casefiles/frmactuaciones.h"
#include "casefiles/frmseleccionactuacion.h"
#include "casefiles/gruposactuaciones.h"
#include "core/data/dm.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/servicios/serviciospartes.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "documents/correo.h"
#include "documents/correo_frmmail.h"
#include "documents/correo_frmseleccionamail.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>

namespace pd = prueba::docx;

namespace {

const QString kGrabar = QStringLiteral("¿Está seguro de grabar los cambios?");
const QString kBorrar = QStringLiteral("¿Está seguro de eliminar el registro actual? ");
const QString kConfirmacionMail = QStringLiteral("El mail se ha enviado correctamente y se ha adjuntado al \r\nexpediente");
const int kExpediente = 40;

QByteArray leer(const QString& fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribir(const QString& fichero, const QByteArray& datos)
{
    QVERIFY(QDir().mkpath(QFileInfo(fichero).path()));
    QFile f(fichero);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// A template of the case files' source in the templates database.
void plantilla(const QString& nombre, int fuente, const QString& texto)
{
    const int codigo = fb::ejecutarProcedimiento(dm->dbInformes, dm->transacion, "LIST_NUEVOINFORME").valor("CODIGO").toInt();
    fb::ejecutar(dm->dbInformes, dm->transacion,
                 "INSERT INTO LIST_INFORME (CODLISTADO, CODFUENTE, DESCRIP, DOCUMENTO, NOMBRECORTO, CODTEMA) VALUES (:c, :f, :d, :doc, :n, 13)",
                 {{"c", codigo}, {"f", fuente}, {"d", nombre}, {"doc", pd::Construir(pd::Parrafo(texto))}, {"n", nombre}});
}

// A predefined action of the first group "Fidelización Clientes".
void predefinida(int codigo, const QString& descripcion, const QVariantMap& columnas = {})
{
    dm->ejecutar("INSERT INTO ACTUACIONES (CODIGO, GRUPO, ORDEN, DESCRIPCION) VALUES (:C, 'Fidelización Clientes', 0, :D)",
                 {{"C", codigo}, {"D", descripcion}});
    for (auto it = columnas.cbegin(); it != columnas.cend(); ++it)
        dm->ejecutar(QStringLiteral("UPDATE ACTUACIONES SET %1 = :V WHERE CODIGO = :C").arg(it.key()), {{"V", it.value()}, {"C", codigo}});
}

} // namespace

class TstActuaciones : public QObject {
    Q_OBJECT

    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    std::unique_ptr<TfrmActuaciones> w;
    QStringList abiertos; // what was handed to the desktop

    // What another workstation reads.
    QVariant enOtra(const QString& sql, const QVariantMap& p = {}) { return bd->segundaConexion()->escalar(sql, p); }

    TfrmActuaciones* abrir(int expediente = kExpediente, int actuacion = 0)
    {
        w = std::make_unique<TfrmActuaciones>();
        w->cCodExpediente = expediente;
        w->cNumero = "7";
        w->cAno = "2024";
        w->abrir(actuacion);
        w->show();
        return w.get();
    }
    void pulsar(const char* boton) { w->boton(QString::fromLatin1(boton))->trigger(); }
    Consulta& q() { return *w->qryDatos; }
    QVariant campo(const char* nombre) { return q().valor(QString::fromLatin1(nombre)); }
    void teclear(QWidget* editor, const QString& texto)
    {
        editor->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->selectAll();
        QTest::keyClicks(editor, texto);
    }
    // A new action with its description, saved with "Si".
    int nuevaGrabada(const QString& descripcion)
    {
        pulsar("binsert");
        teclear(w->edDescripcion(), descripcion);
        prueba::Respuestas r({mrSi});
        pulsar("bpost");
        return campo("CODIGO").toInt();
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
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        RutaAplicacion = bd->carpeta() + "/programa";
        QDir().mkpath(RutaAplicacion);
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, MAIL, CLIENTE_POTENCIAL) VALUES (10, 'GARCÍA LÓPEZ, ANA', 'ana@ejemplo.es', 'N')");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (40, 7, 2024)");
        dm->ejecutar("INSERT INTO EXPEDIENTES_CLIENTES (CODEXPEDIENTE, CODCLIENTE) VALUES (40, 10)"); // principal
        abiertos.clear();
        plataforma::setAbridor([this](const QString& f) {
            abiertos << f;
            return true;
        });
    }
    void cleanup()
    {
        w.reset();
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        serviciosExpediente() = ServiciosExpediente{};
        serviciosPartes() = ServiciosPartes{};
        plataforma::setAbridor(nullptr);
        mensajes::setRespondedor(nullptr);
        for (const QString& f : abiertos)
            if (f.endsWith(".docx")) QFile::remove(f);
        bd.reset();
    }

    // ------------------------------------------------------------ a new action

    // "Nuevo" on the data page: today, 09:00 to 09:00, one unit, pending, billable, visible from
    // the internet, no reminder (08:00), the user logged in; no duration and no price yet; the
    // list page out of reach while it is edited.
    void nuevaConSusValores()
    {
        abrir();
        w->pcPrincipal()->setCurrentWidget(w->tsLista());
        pulsar("binsert");
        QCOMPARE(w->pcPrincipal()->currentWidget(), w->tsDatos());
        QCOMPARE(q().estado(), Consulta::Estado::Insertando);
        QVERIFY(!w->pcPrincipal()->isTabEnabled(w->pcPrincipal()->indexOf(w->tsLista())));
        QVERIFY(campo("CODIGO").toInt() > 0);
        QCOMPARE(campo("CODEXPEDIENTE").toInt(), kExpediente);
        QCOMPARE(q().campo("FECHAACTUACION").fecha(), QDate::currentDate());
        QCOMPARE(q().campo("HORAINICIO").fechaHora(), QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
        QCOMPARE(q().campo("HORAFIN").fechaHora(), QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
        QCOMPARE(q().campo("HORAAVISO").fechaHora(), QDateTime(QDate(1899, 12, 30), QTime(8, 0)));
        QCOMPARE(campo("UNIDADES").toInt(), 1);
        for (const auto& [c, v] : {std::pair{"REALIZADA", "N"}, {"FACTURAR", "S"}, {"EXPORTAR", "S"}, {"IMPORTADA", "N"},
                                   {"AVISO_EN_AGENDA", "N"}})
            QCOMPARE(campo(c).toString(), QString(v));
        QCOMPARE(campo("CODUSUARIO").toInt(), personal.CodUsuario);
        for (const char* c : {"FECHAAVISO", "FECHAAPUNTE", "TIEMPO", "PRECIO"}) QVERIFY2(campo(c).isNull(), c);
        QVERIFY(!w->chkRealizada()->isChecked());
        QVERIFY(w->chkFacturar()->isChecked());
        QCOMPARE(w->edHoraInicio()->time(), QTime(9, 0));
        QVERIFY(!w->edFechaAviso()->isEnabled());
        QCOMPARE(w->windowTitle(), QString("ACTUACION EXPEDIENTE: 7/2024"));
        QCOMPARE(w->edTiempo()->text(), QString());
    }

    // The price as the user types: an hour and a half at 60 per hour; then a fixed price, which
    // clears the hourly and the unit prices; then 4 units at 12,50, which clear the fixed price.
    void precioAlTeclear()
    {
        abrir();
        pulsar("binsert");
        teclear(w->edImporteHoras(), "60");
        w->edHoraFin()->setTime(QTime(10, 30));
        QCOMPARE(w->edTiempo()->text(), QString("01:30"));
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(90));
        QCOMPARE(q().campo("TIEMPO").fechaHora(), QDateTime(QDate(1899, 12, 30), QTime(1, 30)));
        q().campo("IMPORTE_UNIDADES").setMoneda(Currency::deUnidades(3));
        teclear(w->edImporteFijo(), "25");
        QCOMPARE(q().campo("IMPORTE_HORAS").moneda(), Currency());
        QCOMPARE(q().campo("IMPORTE_UNIDADES").moneda(), Currency());
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(25));
        teclear(w->edImporteUnidades(), "12,50");
        teclear(w->edUnidades(), "4");
        QCOMPARE(q().campo("IMPORTE_FIJO").moneda(), Currency());
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(50));
        // The price stays editable by hand until the next computation.
        teclear(w->edPrecio(), "48");
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(48));
        w->btnCalcular()->click();
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(50));
    }

    // "Hora Fin" at 09:00, entered by a click, or clicked and then Ctrl+A or Home: 10:30 typed
    // is 10:30, an hour and a half, priced at 60 an hour; the same for the start and the
    // reminder's time.
    void horasTecleadas_data()
    {
        QTest::addColumn<QString>("entrada");
        for (const char* e : {"clic", "ctrl+a", "inicio"}) QTest::newRow(e) << QString(e);
    }
    void horasTecleadas()
    {
        QFETCH(QString, entrada);
        abrir();
        pulsar("binsert");
        teclear(w->edImporteHoras(), "60");
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto teclearHora = [&](QTimeEdit* caja, const QString& texto) {
            auto* linea = caja->findChild<QLineEdit*>();
            QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(linea->width() * 3 / 4, linea->height() / 2));
            QCOMPARE(QApplication::focusWidget(), caja);
            if (entrada == "ctrl+a") QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
            if (entrada == "inicio") QTest::keyClick(caja, Qt::Key_Home);
            QTest::keyClicks(caja, texto);
        };
        teclearHora(w->edHoraFin(), "10:30");
        QCOMPARE(w->edHoraFin()->time(), QTime(10, 30));
        QCOMPARE(w->edTiempo()->text(), QString("01:30"));
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(90));
        teclearHora(w->edHoraInicio(), "0945");
        QCOMPARE(w->edTiempo()->text(), QString("00:45"));
        QCOMPARE(q().campo("HORAINICIO").fechaHora(), QDateTime(QDate(1899, 12, 30), QTime(9, 45)));
        w->chkAviso()->click();
        teclearHora(w->edHoraAviso(), "815");
        QCOMPARE(w->edHoraAviso()->time(), QTime(8, 15));
    }

    // Enter in the one-line boxes presses no button: the predefined actions' picker does not
    // open and what was typed stays, still to be saved.
    void introNoAbreElSelector()
    {
        predefinida(3, "Demanda de juicio verbal", {{"IMPORTE_FIJO", 50.0}});
        abrir();
        pulsar("binsert");
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        teclear(w->edDescripcion(), "Escrito de alegaciones");
        bool visto = false;
        prueba::alAparecer<TfrmSeleccionActuacion>([](TfrmSeleccionActuacion* s) { s->btnAceptar->click(); }, &visto, 5000);
        for (QWidget* caja : {static_cast<QWidget*>(w->edImporteHoras()), static_cast<QWidget*>(w->edUnidades()),
                              static_cast<QWidget*>(w->edPrecio()), static_cast<QWidget*>(w->edHoraFin())}) {
            caja->setFocus();
            QTest::keyClick(caja, Qt::Key_Return);
            QTest::keyClick(caja, Qt::Key_Enter);
        }
        QTest::qWait(100);
        QVERIFY(!visto);
        QCOMPARE(q().estado(), Consulta::Estado::Insertando);
        QCOMPARE(campo("DESCRIPCION").toString(), QString("Escrito de alegaciones"));
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 0);
    }

    // ------------------------------------------------------------ saving

    // The checks stop the save: no description; the end before the start; a reminder without
    // its day. Equal times pass, with a duration of 0.
    void comprobacionesAlGrabar()
    {
        abrir();
        pulsar("binsert");
        {
            prueba::Respuestas r({mrOk});
            pulsar("bpost");
            QCOMPARE(r.textos(), QStringList{"Debe indicar la descripción de la actuación"});
            QCOMPARE(r.ultimo().tipo, int(mtError));
        }
        teclear(w->edDescripcion(), "Escrito de demanda");
        w->edHoraInicio()->setTime(QTime(10, 0));
        w->edHoraFin()->setTime(QTime(9, 45));
        {
            prueba::Respuestas r({mrOk});
            pulsar("bpost");
            QCOMPARE(r.textos(), QStringList{"La hora de inicio tiene que ser anterior a la hora fin"});
        }
        w->edHoraFin()->setTime(QTime(10, 0));
        w->chkAviso()->click();
        QCOMPARE(q().campo("FECHAAVISO").fecha(), QDate::currentDate());
        QVERIFY(w->edFechaAviso()->isEnabled());
        q().campo("FECHAAVISO").setNulo();
        {
            prueba::Respuestas r({mrOk});
            pulsar("bpost");
            QCOMPARE(r.textos(), QStringList{"Debe indicar la fecha del aviso en agenda"});
        }
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 0);
        w->chkAviso()->click(); // no reminder
        prueba::Respuestas r({mrSi});
        pulsar("bpost");
        QCOMPARE(r.textos(), QStringList{kGrabar});
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 1);
        QCOMPARE(enOtra("select tiempo from EXPEDIENTES_ACTUACIONES").toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }

    // "No" stores nothing and leaves the action in edit; "Si" stores the action and its
    // reminder together, as another workstation sees them; saved again without the reminder,
    // its appointment goes; the action deleted, nothing of it is left.
    void grabarConAvisoYBorrar()
    {
        abrir();
        pulsar("binsert");
        const int codigo = campo("CODIGO").toInt();
        teclear(w->edDescripcion(), "Vista oral");
        w->chkAviso()->click();
        w->edHoraAviso()->setTime(QTime(9, 15));
        {
            prueba::Respuestas r({mrNo});
            pulsar("bpost");
        }
        QCOMPARE(q().estado(), Consulta::Estado::Insertando);
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 0);
        QCOMPARE(enOtra("select count(*) from AGENDA").toInt(), 0);
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
        }
        QCOMPARE(q().estado(), Consulta::Estado::Navegando);
        auto otra = bd->segundaConexion();
        const QVariantMap accion = otra->primeraFila("select * from EXPEDIENTES_ACTUACIONES where codigo = :c", {{"c", codigo}});
        QCOMPARE(accion["DESCRIPCION"].toString(), QString("Vista oral"));
        QCOMPARE(accion["AVISO_EN_AGENDA"].toString(), QString("S"));
        QCOMPARE(accion["FECHAAVISO"].toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(accion["HORAAVISO"].toDateTime(), QDateTime(QDate::currentDate(), QTime(9, 15)));
        QCOMPARE(accion["FECHAAPUNTE"].toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        const QVariantMap cita = otra->primeraFila("select * from AGENDA where codactuacion = :c", {{"c", codigo}});
        QCOMPARE(cita["INICIO"].toDateTime(), QDateTime(QDate::currentDate(), QTime(9, 15)));
        QCOMPARE(cita["CAPTION"].toString(), QString("Vista oral"));
        QCOMPARE(cita["CODCLIENTE"].toInt(), 10);
        // Its documents folder exists and is the one the page shows.
        QVERIFY(QFileInfo(CarpetaActuacion(codigo)).isDir());
        QCOMPARE(w->pnlDocumentos()->carpeta(), CarpetaActuacion(codigo));

        w->chkAviso()->click();
        QVERIFY(!w->edHoraAviso()->isEnabled());
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
        }
        QCOMPARE(enOtra("select count(*) from AGENDA").toInt(), 0);
        QCOMPARE(enOtra("select aviso_en_agenda from EXPEDIENTES_ACTUACIONES").toString(), QString("N"));

        w->chkAviso()->click();
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
        }
        QCOMPARE(enOtra("select count(*) from AGENDA").toInt(), 1);
        {
            prueba::Respuestas r({mrSi});
            pulsar("bDelete");
            QCOMPARE(r.textos(), QStringList{kBorrar});
        }
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 0);
        QCOMPARE(enOtra("select count(*) from AGENDA").toInt(), 0);
        QVERIFY(q().vacia());
    }

    // The reminder made weekly in the agenda, one occurrence moved and another deleted: the
    // action's delete takes the reminder with both. While another workstation holds the moved
    // occurrence, the delete is refused as in use there (not as referenced) and nothing goes.
    void borrarConAvisoSemanal()
    {
        abrir();
        const int codigo = nuevaGrabada("Vista semanal");
        w->chkAviso()->click();
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
        }
        AlmacenAgenda a;
        const int id = enOtra("select id from AGENDA where codactuacion = :c", {{"c", codigo}}).toInt();
        agenda::Cita patron = *a.leerUna(id);
        patron.tipo = agenda::CitaPatron;
        patron.regla = "FREQ=WEEKLY;COUNT=5";
        a.grabar(patron, personal.CodUsuario, 0);
        patron = *a.leerUna(id);
        agenda::Cita movida = patron;
        movida.indice = 1;
        movida.inicio = patron.inicio.addDays(8);
        movida.fin = patron.fin.addDays(8);
        a.grabarOcurrencia(patron, movida, 0);
        a.borrarOcurrencia(patron, 3);
        QCOMPARE(enOtra("select count(*) from AGENDA where parentid = :id", {{"id", id}}).toInt(), 2);

        auto otra = bd->segundaConexion();
        dm->setEsperaBloqueo(1);
        {
            auto unidad = std::make_unique<UnidadTrabajo>(*otra);
            QCOMPARE(otra->ejecutar("update AGENDA set CAPTION = 'Movida' where parentid = :id and tipe = 2", {{"id", id}}), 1);
            prueba::Respuestas r({mrSi, mrOk});
            pulsar("bDelete");
            QCOMPARE(r.textos().size(), 2);
            QVERIFY2(r.ultimo().texto != textosRegistro::rechazoRegistro(), qPrintable(r.ultimo().texto));
            QVERIFY2(r.ultimo().texto.contains("AGENDA"), qPrintable(r.ultimo().texto));
        }
        otra.reset();
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 1);
        QCOMPARE(enOtra("select count(*) from AGENDA").toInt(), 3);
        QCOMPARE(campo("CODIGO").toInt(), codigo);

        {
            prueba::Respuestas r({mrSi});
            pulsar("bDelete");
            QCOMPARE(r.textos(), QStringList{kBorrar});
        }
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 0);
        QCOMPARE(enOtra("select count(*) from AGENDA").toInt(), 0);
        QVERIFY(q().vacia());
    }

    // Another workstation holds the action's appointment: the save fails whole. Neither the new
    // text nor the new reminder time is stored, the user is told, and the action stays in edit
    // with what he typed; once the other workstation lets go, the same save goes through.
    void grabacionFallidaNoDejaNada()
    {
        abrir();
        const int codigo = nuevaGrabada("Vista");
        w->chkAviso()->click();
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
        }
        auto otra = bd->segundaConexion();
        dm->setEsperaBloqueo(1);
        auto unidad = std::make_unique<UnidadTrabajo>(*otra);
        QCOMPARE(otra->ejecutar("update AGENDA set CAPTION = 'Cita movida' where CODACTUACION = :c", {{"c", codigo}}), 1);

        w->edDescripcion()->selectAll();
        teclear(w->edDescripcion(), "Vista aplazada");
        w->edHoraAviso()->setTime(QTime(12, 0));
        {
            prueba::Respuestas r({mrSi, mrOk});
            pulsar("bpost");
            QCOMPARE(r.textos().size(), 2);
            QVERIFY2(r.ultimo().texto.startsWith("No se ha grabado la actuación: "), qPrintable(r.ultimo().texto));
            QCOMPARE(r.ultimo().tipo, int(mtError));
        }
        QCOMPARE(q().estado(), Consulta::Estado::Editando);
        QCOMPARE(campo("DESCRIPCION").toString(), QString("Vista aplazada"));
        QCOMPARE(w->edHoraAviso()->time(), QTime(12, 0));
        QCOMPARE(enOtra("select descripcion from EXPEDIENTES_ACTUACIONES where codigo = :c", {{"c", codigo}}).toString(), QString("Vista"));

        unidad.reset(); // the other workstation lets go of it
        otra.reset();
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
        }
        QCOMPARE(q().estado(), Consulta::Estado::Navegando);
        QCOMPARE(enOtra("select descripcion from EXPEDIENTES_ACTUACIONES where codigo = :c", {{"c", codigo}}).toString(),
                 QString("Vista aplazada"));
        QCOMPARE(enOtra("select extract(hour from inicio) from AGENDA where codactuacion = :c", {{"c", codigo}}).toInt(), 12);
    }

    // A new action of a new case file's window fails the same way when its insert is refused:
    // nothing stored, the new action still being inserted with its code and text.
    void altaFallidaSigueInsertando()
    {
        abrir(99); // no such case file: the database refuses the action
        pulsar("binsert");
        const int codigo = campo("CODIGO").toInt();
        teclear(w->edDescripcion(), "Sin expediente");
        prueba::Respuestas r({mrSi, mrOk});
        pulsar("bpost");
        QVERIFY(r.ultimo().texto.startsWith("No se ha grabado la actuación: "));
        QCOMPARE(q().estado(), Consulta::Estado::Insertando);
        QCOMPARE(campo("CODIGO").toInt(), codigo);
        QCOMPARE(campo("DESCRIPCION").toString(), QString("Sin expediente"));
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES").toInt(), 0);
    }

    // ------------------------------------------------------------ predefined actions

    // Through the picker: description, prices and units are copied and the code noted; the
    // fixed price wins. Accepting an empty group changes nothing.
    void cargarPredefinida()
    {
        predefinida(3, "Demanda de juicio verbal",
                    {{"IMPORTE_FIJO", 50.0}, {"IMPORTE_HORAS", 0.0}, {"IMPORTE_UNIDADES", 10.0}, {"UNIDADES", 3}});
        abrir();
        pulsar("binsert");
        bool visto = false;
        prueba::alAparecer<TfrmSeleccionActuacion>(
            [](TfrmSeleccionActuacion* s) {
                QCOMPARE(s->pnGrupos->grupoActual(), QString("Fidelización Clientes"));
                s->btnAceptar->click();
            },
            &visto);
        w->btnPredefinida()->click();
        QVERIFY(visto);
        QCOMPARE(campo("DESCRIPCION").toString(), QString("Demanda de juicio verbal"));
        QCOMPARE(q().campo("IMPORTE_FIJO").moneda(), Currency::deUnidades(50));
        QCOMPARE(q().campo("IMPORTE_UNIDADES").moneda(), Currency::deUnidades(10));
        QCOMPARE(campo("UNIDADES").toInt(), 3);
        QCOMPARE(campo("CODACTUACION_PREDEFINIDA").toInt(), 3);
        QCOMPARE(q().campo("PRECIO").moneda(), Currency::deUnidades(50));
        QCOMPARE(w->edDescripcion()->toPlainText(), QString("Demanda de juicio verbal"));

        prueba::Respuestas r({mrSi});
        pulsar("bpost");
        prueba::alAparecer<TfrmSeleccionActuacion>(
            [](TfrmSeleccionActuacion* s) {
                s->pnGrupos->tbFidelizacion->setCurrentIndex(4); // "Grupo 5", empty
                s->btnAceptar->click();
            },
            &visto);
        w->btnPredefinida()->click();
        QVERIFY(visto);
        QCOMPARE(q().estado(), Consulta::Estado::Navegando);
        QCOMPARE(campo("DESCRIPCION").toString(), QString("Demanda de juicio verbal"));
    }

    // The road of one request: a new action from a predefined one whose creation merges a case
    // file template and opens a mail to the principal client. The document is really written,
    // the mail really reaches the SMTP server and the actions window closes for it.
    void creacionCombinaYEnviaCorreo()
    {
        prueba::SumideroSmtp sumidero;
        dm->ejecutar("INSERT INTO CUENTASMAIL (CODIGO, NOMBREUSUARIO, MAIL, SERVIDOR_SAL, AUTENTIFICACION) "
                     "VALUES (1, 'Bufete', 'despacho@ejemplo.es', :S, 'N')",
                     {{"S", QStringLiteral("127.0.0.1:%1").arg(sumidero.puerto())}});
        plantilla("CARTAINI", 57, "Expediente #NUMERO#/#ANO#");
        escribir(CarpetaPlantillasCorreo() + "/cita.wrl", "<p>Le informamos de la demanda.</p>\r\n");
        predefinida(3, "Demanda de juicio verbal", {{"WORD_CREAR", "CARTAINI"}, {"MAIL_CREAR", "cita.wrl"}});
        abrir();
        pulsar("binsert");
        QVERIFY(w->cargarPredefinida(3));
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost");
            QCOMPARE(r.textos(), QStringList{kGrabar});
        }
        QCOMPARE(enOtra("select count(*) from EXPEDIENTES_ACTUACIONES where codactuacion_predefinida = 3").toInt(), 1);
        QVERIFY(!w->isVisible());
        QCOMPARE(abiertos.size(), 1);
        QCOMPARE(QFileInfo(abiertos[0]).suffix(), QString("docx"));
        QCOMPARE(pd::Parrafos(leer(abiertos[0])), QStringList{"Expediente 7/2024"});

        TfrmMail* m = VentanaMail();
        QVERIFY(m);
        QCOMPARE(m->ccodexpediente, kExpediente);
        QCOMPARE(m->edDestinatario()->text(), QString("ana@ejemplo.es"));
        QCOMPARE(m->edAsunto()->text(), QString("Demanda de juicio verbal"));
        prueba::Respuestas r({mrOk});
        bool visto = false;
        prueba::alAparecer<TfrmSeleccionaMail>(
            [](TfrmSeleccionaMail* f) {
                f->rbMorvastel()->setChecked(true);
                f->btnOk()->click();
            },
            &visto);
        QPointer<TfrmMail> enviado(m);
        m->accion("btnEnviar")->trigger();
        QVERIFY(visto);
        QTRY_VERIFY_WITH_TIMEOUT(!enviado || !enviado->enviando(), 60000);
        QVERIFY(sumidero.esperar(1));
        const auto recibidos = sumidero.recibidos();
        QCOMPARE(recibidos[0].para, QStringList{"ana@ejemplo.es"});
        QString error;
        const QJsonObject correo = prueba::analizarCorreo(recibidos[0].datos, &error);
        QVERIFY2(!correo.isEmpty(), qPrintable(error));
        QCOMPARE(correo.value("asunto").toString(), QString("Demanda de juicio verbal"));
        const QJsonArray hojas = prueba::hojasCorreo(correo.value("estructura").toObject());
        QVERIFY(!hojas.isEmpty());
        QVERIFY(hojas[0]["texto"].toString().contains("Le informamos de la demanda."));
        QTRY_COMPARE(r.textos(), QStringList{kConfirmacionMail});
    }

    // A done action sets off its finishing steps at every save; a client template without a
    // principal client is told, not merged.
    void finalizarEnCadaGrabacion()
    {
        plantilla("CARTAFIN", 57, "Fin del expediente #NUMERO#");
        plantilla("CARTACLI", 56, "Estimado #APEYNOM#");
        predefinida(3, "Cierre", {{"WORD_FINALIZAR", "CARTAFIN"}});
        predefinida(4, "Cierre al cliente", {{"WORD_FINALIZAR", "CARTACLI"}});
        abrir();
        pulsar("binsert");
        QVERIFY(w->cargarPredefinida(3));
        {
            prueba::Respuestas r({mrSi});
            pulsar("bpost"); // pending: nothing set off
        }
        QCOMPARE(abiertos.size(), 0);
        w->chkRealizada()->click();
        for (int vez = 1; vez <= 2; ++vez) {
            prueba::Respuestas r({mrSi});
            if (!q().editando()) q().editar();
            pulsar("bpost");
            QCOMPARE(abiertos.size(), vez);
        }
        QCOMPARE(pd::Parrafos(leer(abiertos.last())), QStringList{"Fin del expediente 7"});

        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO) VALUES (41, 8, 2024)");
        abrir(41);
        pulsar("binsert");
        QVERIFY(w->cargarPredefinida(4));
        w->chkRealizada()->click();
        prueba::Respuestas r({mrSi, mrOk});
        pulsar("bpost");
        QCOMPARE(r.ultimo().texto, MensajeSinClientePrincipal("CARTACLI"));
        QCOMPARE(abiertos.size(), 2);
    }

    // ------------------------------------------------------------ the show procedures

    // Registered by the program, the case file window's "Actuaciones" opens its actions and a
    // double click on one opens the window standing on it (the agenda calls the same service).
    void desdeLaFichaDelExpediente()
    {
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION) VALUES (1, 40, 'PRIMERA')");
        dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION) VALUES (2, 40, 'SEGUNDA')");
        RegistrarServicios();
        AbrirExpediente(kExpediente);
        auto* ficha = VentanaAbierta<TfrmExpedientesAbiertos>(QStringLiteral("frmExpedientesAbiertos"));
        QVERIFY(ficha);
        auto* btnActuaciones = ficha->findChild<QPushButton*>("btnActuaciones");
        QVERIFY(btnActuaciones && btnActuaciones->isEnabled());
        QVERIFY(ficha->findChild<QPushButton*>("btnNuevaActuacion")->isEnabled());

        QString vista;
        bool visto = false;
        auto mirar = [&](TfrmActuaciones* f) {
            vista = f->windowTitle() + " " + f->qryDatos->valor("DESCRIPCION").toString();
            f->boton("btnSalir")->trigger();
        };
        prueba::alAparecer<TfrmActuaciones>(mirar, &visto);
        btnActuaciones->click();
        QVERIFY(visto);
        QCOMPARE(vista, QString("ACTUACION EXPEDIENTE: 7/2024 PRIMERA"));

        ficha->qryActuaciones->localizar("CODIGO", 2);
        prueba::alAparecer<TfrmActuaciones>(mirar, &visto);
        emit ficha->findChild<RejillaDatos*>("grActuaciones")->dobleClic(ficha->qryActuaciones->filaActual());
        QVERIFY(visto);
        QCOMPARE(vista, QString("ACTUACION EXPEDIENTE: 7/2024 SEGUNDA"));
    }
};

PLEITORA_QTEST_MAIN(TstActuaciones)
#include "tst_actuaciones.moc"
