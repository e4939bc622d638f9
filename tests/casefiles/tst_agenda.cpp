// The agenda windows offscreen over a real database: an appointment made in the editor (key,
// owner, client, visit type, seen by another workstation, drawn in the day, week and month
// views), the editor's refusals and warnings, a weekly appointment with one occurrence changed
// alone, a restricted user's views, pending actions and listing, the panel opening an action and
// its case file, the settings, the listing, the reminders and the exports; in the office's zone,
// a save refused when another workstation changed the appointment, and a calendar file exported
// in the morning and loaded in the evening that keeps the day's change and says so.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"
#include "support/zona_oficina.h"

#include "casefiles/agenda.h"
#include "casefiles/agendaconfig.h"
#include "casefiles/agendadatos.h"
#include "casefiles/agendaeditor.h"
#include "casefiles/agendalistado.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/report/frmimprimir.h"
#include "core/servicios/serviciosexpediente.h"
#include "core/state/globales.h"
#include "core/ui/ventanas.h"
#include "platform/agendavista.h"
#include "platform/escritorio.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>

using agenda::Cita;

namespace {

// Builds a local date-time with zero seconds; hours and minutes default to zero, so dt(2025, 3, 4)
// is midnight on 4 March 2025.
QDateTime dt(int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }

// Looks up the open agenda by its object name "frmAgenda"; the tests call it right after
// MostrarAgenda, and only the first test checks it is non-null.
TfrmAgenda* ventana() { return VentanaAbierta<TfrmAgenda>(QStringLiteral("frmAgenda")); }

// Chooses a row of a lookup box as the user does.
void elegir(ComboBusqueda* c, const QString& texto)
{
    c->releer();
    // findText gives -1 when the row is not listed. QVERIFY2 then fails the test with the text as
    // its message and returns from elegir only, not from the calling test.
    const int i = c->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    // setCurrentIndex on its own does not emit activated, which Qt sends only on user interaction.
    // The signal is emitted by hand so that whatever reacts to the user's choice runs as well.
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The captions drawn in the view.
QStringList dibujadas(const agenda::VistaAgenda* v)
{
    // Keeps only the text of each drawn item, in the order the view returns them. Tests that
    // compare this list with a QStringList depend on that order.
    QStringList r;
    for (const auto& d : v->dibujadas()) r << d.texto;
    return r;
}

// Writes an appointment straight through AlmacenAgenda, without the editor, and returns the id
// that grabar gives back. cambiosDeOtroPuestoYFicheroViejo uses that id to address the row from
// the second connection. With the default cliente of 0, that test later reads CODCLIENTE as null.
int crearCita(int usuario, const QString& asunto, const QDateTime& ini, const QDateTime& fin, int cliente = 0)
{
    AlmacenAgenda a;
    Cita c;
    c.asunto = asunto;
    c.inicio = ini;
    c.fin = fin;
    const int id = a.grabar(c, usuario, cliente);
    return id;
}

} // namespace

// The main window and its MDI area live for the whole run. Each test gets a fresh database in
// init, and cleanup drops it together with every window and global the test touched.
class TstAgenda : public QObject {
    Q_OBJECT
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;
    // Created anew in init and reset last in cleanup, so counts such as the two AGENDA rows in
    // exportaciones start from the seeded rows only. Its segundaConexion plays the other
    // workstation.
    std::unique_ptr<prueba::BaseDatosPrueba> bd;
    // The case file made in init, numbered 7 of 2025. The panel test expects AbrirActuacion to
    // receive this code, the action's code, then 7 and 2025.
    int m_expediente = 0;
    // Two actions of the case file, not done and dated yesterday: one owned by user 0, one by user
    // 5. soloSuAgenda and the panel test count and locate them.
    int m_actuacionPropia = 0, m_actuacionAjena = 0;

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1400, 900);
        m_principal->show();
        // The window must be exposed before any test runs, because citaNuevaDesdeElEditor grabs
        // the view's pixels and other tests check whether widgets are visible.
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
    }
    // The area was handed to the window with setCentralWidget, so deleting the window deletes the
    // area too.
    void cleanupTestCase() { delete m_principal; }
    void init()
    {
        setAreaMdi(m_area);
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        // The seed data: user 5 as a second lawyer, clients 10 (GARCIA) and 11 (PÉREZ), two visit
        // types, and the matter type and procedure that the case file below refers to by code 1.
        for (const char* s : {"INSERT INTO USUARIOS (CODIGO, USUARIO) VALUES (5, 'OTRA ABOGADA')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (10, 'GARCIA', 'N')",
                              "INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (11, 'PÉREZ', 'N')",
                              "INSERT INTO TIPOS_VISITAS (CODIGO, DESCRIPCION) VALUES (1, 'Consulta')",
                              "INSERT INTO TIPOS_VISITAS (CODIGO, DESCRIPCION) VALUES (2, 'Juicio')",
                              "INSERT INTO TIPO_ASUNTO (CODIGO, DESCRIPCION) VALUES (1, 'CIVIL')",
                              "INSERT INTO TIPO_PROCEDIMIENTOS (CODIGO, DESCRIPCION) VALUES (1, 'ORDINARIO')"})
            dm->ejecutar(QString::fromUtf8(s));
        // Codes for the case file and its actions come from the generators through nuevoCodigo
        // rather than being fixed, so they always follow whatever the database already holds.
        m_expediente = dm->nuevoCodigo("CODEXPEDIENTE");
        dm->ejecutar("INSERT INTO EXPEDIENTES (CODIGO, NUMERO, ANO, CODTIPOASUNTO, CODTIPOPROCEDIMIENTO, CODUSUARIO, FECHAALTA) "
                     "VALUES (:C, 7, 2025, 1, 1, 0, :F)",
                     {{"C", m_expediente}, {"F", dt(2025, 1, 2)}});
        // Inserts an action with REALIZADA 'N', dated yesterday at midnight. It therefore counts
        // as pending on today's date but not on a date two days back, which is exactly what the
        // panel test checks.
        auto actuacion = [&](const char* d, int usuario) {
            const int c = dm->nuevoCodigo("CODEXP_ASUNTO");
            dm->ejecutar("INSERT INTO EXPEDIENTES_ACTUACIONES (CODIGO, CODEXPEDIENTE, DESCRIPCION, FECHAACTUACION, REALIZADA, CODUSUARIO) "
                         "VALUES (:C, :E, :D, :F, 'N', :U)",
                         {{"C", c}, {"E", m_expediente}, {"D", d}, {"F", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))}, {"U", usuario}});
            return c;
        };
        m_actuacionPropia = actuacion("Presentar demanda", 0);
        m_actuacionAjena = actuacion("Recurso de la otra abogada", 5);
    }
    void cleanup()
    {
        // The windows close before the globals are reset and before the database goes, so no open
        // window is left running on the next test's state.
        CerrarVentanasHijas();
        // These restore every global a test changes: the action opener from the panel test, the
        // file opener from exportaciones, and the restricted user from soloSuAgenda. The next test
        // then starts as the unrestricted user 0.
        serviciosExpediente().AbrirActuacion = nullptr;
        plataforma::setAbridor(nullptr);
        personal.SoloSuAgenda = "N";
        personal.CodUsuario = 0;
        bd.reset();
    }

    // An appointment made in the editor: its defaults, its row and the views that draw it.
    void citaNuevaDesdeElEditor()
    {
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Fichero de Agendas"));
        QVERIFY(f->parentWidget()->isMaximized());
        // Puts the view on the new appointment's day, so the day, week and month views below all
        // contain it.
        f->Scheduler->setFecha(QDate(2025, 3, 4));
        bool vista = false;
        // The callback runs when the editor appears. vista is set once it has run, and the check
        // after nuevaCita makes the test fail if the editor never opened.
        prueba::alAparecer<TfrmEditorCita>(
            [](TfrmEditorCita* e) {
                QCOMPARE(e->windowTitle(), QStringLiteral("Alta y modificaciones de citas"));
                // 10:00 + INTERVALO_CITAS (30) ends at 10:30.
                QCOMPARE(e->edHoraFin->time(), QTime(10, 30));
                QCOMPARE(e->edFechaFin->date(), QDate(2025, 3, 4));
                e->edAsunto->setText("Firma");
                elegir(e->cbNombre, "GARCIA");
                // The visit type is chosen by its text. The row stores that text, "Consulta", in
                // LOCATION, and the drawn caption ends with it in brackets.
                elegir(e->teLocation, "Consulta");
                e->cbEtiqueta->setCurrentIndex(5); // "Urgente"
                e->bOk->click();
            },
            &vista);
        f->nuevaCita(dt(2025, 3, 4, 10), false);
        QVERIFY(vista);
        QCOMPARE(CodClienteCita, 0); // used by the save and reset

        // Reading the row through the second connection shows that the save was committed, not
        // just held in this workstation's transaction.
        const QVariantMap fila = bd->segundaConexion()->primeraFila("SELECT * FROM AGENDA");
        QVERIFY(fila.value("ID").toInt() > 0);
        QCOMPARE(fila.value("CODUSUARIO").toInt(), 0);
        QCOMPARE(fila.value("CODCLIENTE").toInt(), 10);
        QCOMPARE(fila.value("LOCATION").toString(), QStringLiteral("Consulta"));
        QCOMPARE(fila.value("CAPTION").toString(), QStringLiteral("Firma"));
        QCOMPARE(fila.value("FINISH").toDateTime(), dt(2025, 3, 4, 10, 30));
        // The editor's combo index 5 is expected to be stored as the colour of etiquetas()[4].
        QCOMPARE(fila.value("LABELCOLOR").toInt(), agenda::etiquetas()[4].bgr);

        const QString caption = QStringLiteral("GARCIA Firma (Consulta)");
        const QColor etiqueta = agenda::colorDesdeBgr(agenda::etiquetas()[4].bgr);
        // Each of the three views must draw exactly one item, whose text ends with "client subject
        // (visit type)". The pixel a quarter of the item's width to the right of its centre must
        // have the label's colour.
        for (const char* accion : {"acDiario", "acSemana", "acMes"}) {
            f->accion(QLatin1String(accion))->trigger();
            const auto& d = f->Scheduler->dibujadas();
            QVERIFY2(d.size() == 1, accion);
            QVERIFY2(d[0].texto.endsWith(caption), qPrintable(d[0].texto));
            const QImage imagen = f->Scheduler->grab().toImage();
            QCOMPARE(imagen.pixelColor(d[0].rect.center() + QPoint(d[0].rect.width() / 4, 0)), etiqueta);
        }
        // The anchor day survives the week view: back to the day view on the same day.
        f->accion("acDiario")->trigger();
        // After the week view, the day view comes back on 4 March alone. The working-week view
        // then selects five days and still draws the appointment.
        QCOMPARE(f->Scheduler->diasSeleccionados(), QList<QDate>({QDate(2025, 3, 4)}));
        f->accion("acTrabajoSemanal")->trigger();
        QCOMPARE(f->Scheduler->diasSeleccionados().size(), 5);
        QVERIFY(dibujadas(f->Scheduler).contains(caption));

        // Editing it again: clearing the client box keeps the client.
        prueba::alAparecer<TfrmEditorCita>([](TfrmEditorCita* e) {
            // Reopening the saved appointment shows the client and visit type it was saved with.
            QCOMPARE(e->cbNombre->currentText(), QStringLiteral("GARCIA"));
            QCOMPARE(e->teLocation->currentText(), QStringLiteral("Consulta"));
            e->cbNombre->setClave(QVariant());
            e->edAsunto->setText("Firma notarial");
            e->bOk->click();
        });
        // Even with the client box's key cleared, CODCLIENTE stays 10 and only the subject
        // changes.
        f->editarCita(f->Scheduler->citas().first());
        QCOMPARE(dm->escalar("SELECT CODCLIENTE FROM AGENDA").toInt(), 10);
        QCOMPARE(dm->escalar("SELECT CAPTION FROM AGENDA").toString(), QStringLiteral("Firma notarial"));
    }

    void editorRechazaElFinAnteriorYAvisaDelConflicto()
    {
        // One appointment of user 0 from 10 to 11, and one of user 5 from 12 to 13, on the day the
        // new ones are made.
        crearCita(0, "Existente", dt(2025, 3, 4, 10), dt(2025, 3, 4, 11));
        crearCita(5, "De otra abogada", dt(2025, 3, 4, 12), dt(2025, 3, 4, 13));
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        // Two OK answers are queued, one for the refusal and one for the conflict warning. They
        // are held by pointer so they can be dropped once both texts are checked, before the next
        // editors open.
        auto r = std::make_unique<prueba::Respuestas>(std::initializer_list<int>{mrOk, mrOk});
        bool vista = false;
        prueba::alAparecer<TfrmEditorCita>(
            [&r](TfrmEditorCita* e) {
                e->edAsunto->setText("Nueva");
                // An end at 8:00 against a start at 9:30 is refused, and the editor stays open for
                // a correction.
                e->edHoraFin->setTime(QTime(8, 0));
                e->bOk->click();
                QCOMPARE(r->textos(), QStringList({"La fecha final es anterior a la fecha de inicio"}));
                QVERIFY(e->isVisible());
                // Overlapping another of one's own: warned, then saved.
                e->edHoraFin->setTime(QTime(10, 30));
                e->bOk->click();
            },
            &vista);
        f->nuevaCita(dt(2025, 3, 4, 9, 30), false);
        QVERIFY(vista);
        QCOMPARE(r->textos().value(1), QStringLiteral("Conflicto con otra cita de tu agenda."));
        r.reset();
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA WHERE CAPTION = 'Nueva'").toInt(), 1);
        // Another user's appointment at the same time is no conflict.
        prueba::alAparecer<TfrmEditorCita>([](TfrmEditorCita* e) {
            e->edAsunto->setText("Sin conflicto");
            e->bOk->click();
        });
        // 12:00 falls within user 5's appointment, yet the save goes through with no answers
        // queued.
        f->nuevaCita(dt(2025, 3, 4, 12), false);
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA WHERE CAPTION = 'Sin conflicto'").toInt(), 1);
        // Closing the editor with changes asks whether to save them; No saves nothing.
        prueba::Respuestas r2({mrNo});
        prueba::alAparecer<TfrmEditorCita>([](TfrmEditorCita* e) {
            e->edAsunto->setText("Descartada");
            e->bCancelar->click();
        });
        f->nuevaCita(dt(2025, 3, 5, 12), false);
        QCOMPARE(r2.textos(), QStringList({"¿Deseas grabar los cambios?"}));
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA WHERE CAPTION = 'Descartada'").toInt(), 0);
    }

    // The start moved in the editor, by its time typed and by its day, takes the end with it;
    // the subject and the note take no more than their columns hold: 500 characters typed into
    // the note leave its first 200 in the box and in the row.
    void editorMueveElFinYLimitaLosTextos()
    {
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        // The sentence is 40 characters long. Thirteen copies make 520 characters, and left(500)
        // cuts them to exactly 500.
        const QString nota = QString("Llevar copia de la demanda y del poder. ").repeated(13).left(500);
        QCOMPARE(nota.size(), 500);
        bool vista = false;
        prueba::alAparecer<TfrmEditorCita>(
            [&nota](TfrmEditorCita* e) {
                // With the interval set to 30 minutes, a start at 10:00 opens with an end of
                // 10:30.
                QCOMPARE(e->edHoraFin->time(), QTime(10, 30));
                e->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(e));
                // Clicks inside the time box's line edit and types the digits. The start becomes
                // 11:15, and the end moves by the same 30 minutes to 11:45.
                auto* linea = e->edHoraInicio->findChild<QLineEdit*>();
                QTest::mouseClick(linea, Qt::LeftButton, {}, QPoint(linea->width() * 3 / 4, linea->height() / 2));
                QTest::keyClicks(e->edHoraInicio, "1115");
                QCOMPARE(e->edHoraInicio->time(), QTime(11, 15));
                QCOMPARE(e->edHoraFin->time(), QTime(11, 45));
                // Changing the start day carries the end day along with it, and the end time stays
                // 11:45.
                e->edFechaInicio->setDate(QDate(2025, 3, 6));
                QCOMPARE(e->edFechaFin->date(), QDate(2025, 3, 6));
                QCOMPARE(e->edHoraFin->time(), QTime(11, 45));
                e->edAsunto->setFocus();
                // 250 characters are typed into the subject and 200 remain. The note keeps its
                // first 200 characters, both in the box and in MENSAGE.
                QTest::keyClicks(e->edAsunto, QString(250, QLatin1Char('x')));
                QCOMPARE(e->edAsunto->text().size(), 200);
                e->edMensaje->setFocus();
                QTest::keyClicks(e->edMensaje, nota);
                QCOMPARE(e->edMensaje->toPlainText(), nota.left(200));
                e->bOk->click();
            },
            &vista);
        f->nuevaCita(dt(2025, 3, 4, 10), false);
        QVERIFY(vista);
        const QVariantMap fila = bd->segundaConexion()->primeraFila("SELECT * FROM AGENDA");
        QCOMPARE(fila.value("INICIO").toDateTime(), dt(2025, 3, 6, 11, 15));
        QCOMPARE(fila.value("FINISH").toDateTime(), dt(2025, 3, 6, 11, 45));
        QCOMPARE(fila.value("MENSAGE").toString(), nota.left(200));
        QCOMPARE(fila.value("CAPTION").toString(), QString(200, QLatin1Char('x')));
    }

    // A weekly appointment made in the editor shows in each week; one occurrence changed alone.
    void semanalConUnaOcurrenciaCambiada()
    {
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        prueba::alAparecer<TfrmEditorCita>([](TfrmEditorCita* e) {
            e->edAsunto->setText("Reunión");
            // The repetition combo's index is the value of agenda::Frecuencia::Semanal. With 4
            // repetitions, the series covers 3, 10, 17 and 24 March.
            e->cbRepeticion->setCurrentIndex(static_cast<int>(agenda::Frecuencia::Semanal));
            e->edVeces->setValue(4);
            e->bOk->click();
        });
        f->nuevaCita(dt(2025, 3, 3, 9), false);
        // The whole series is saved as a single row whose TIPE is agenda::CitaPatron.
        QCOMPARE(dm->escalar("SELECT TIPE FROM AGENDA").toInt(), int(agenda::CitaPatron));
        f->accion("acSemana")->trigger();
        // Five weeks from 3 March are walked: each of the first four shows one occurrence, and the
        // fifth, starting 31 March, shows none.
        for (int s = 0; s < 5; ++s) {
            f->Scheduler->setFecha(QDate(2025, 3, 3).addDays(7 * s));
            QCOMPARE(f->Scheduler->citas().size(), s < 4 ? 1 : 0);
        }
        f->Scheduler->setFecha(QDate(2025, 3, 10));
        // The occurrence on 10 March, the second of the series.
        const Cita segunda = f->Scheduler->citas().first();
        QVERIFY(segunda.esOcurrencia());
        {
            prueba::Respuestas r({mrSi}); // only this one
            prueba::alAparecer<TfrmEditorCita>([](TfrmEditorCita* e) {
                // When the editor is opened on a single occurrence, its repetition group is
                // hidden.
                QVERIFY(!e->findChild<QWidget*>("gbRepeticion")->isVisibleTo(e));
                e->edHoraInicio->setTime(QTime(12, 0));
                e->edHoraFin->setTime(QTime(13, 0));
                e->bOk->click();
            });
            f->editarCita(segunda);
        }
        // The changed occurrence gets its own row with RECURRENCEINDEX 1, matching the second
        // occurrence counted from 0. Its week shows it at 12:00, while 17 March keeps 9:00.
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA WHERE TIPE = 2 AND RECURRENCEINDEX = 1").toInt(), 1);
        QCOMPARE(f->Scheduler->citas().size(), 1);
        QCOMPARE(f->Scheduler->citas().first().inicio, dt(2025, 3, 10, 12));
        f->Scheduler->setFecha(QDate(2025, 3, 17));
        QCOMPARE(f->Scheduler->citas().first().inicio, dt(2025, 3, 17, 9));
        // The changed one deleted: its week stays empty, the series goes on.
        f->Scheduler->setFecha(QDate(2025, 3, 10));
        {
            prueba::Respuestas r2({mrSi});
            // Deleting the changed occurrence leaves a row with TIPE 3 at the same index. Its week
            // stays empty and 24 March still shows the series.
            f->eliminarCita(f->Scheduler->citas().first());
        }
        QVERIFY(f->Scheduler->citas().isEmpty());
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA WHERE TIPE = 3 AND RECURRENCEINDEX = 1").toInt(), 1);
        f->Scheduler->setFecha(QDate(2025, 3, 24));
        QCOMPARE(f->Scheduler->citas().size(), 1);
    }

    // SoloSuAgenda 'S' limits the views, the pending actions and the listing to the user's own;
    // 'N' shows everybody's.
    void soloSuAgenda()
    {
        // Two appointments on 4 March, one for user 0 and one for user 5. The tests run as user 5.
        crearCita(0, "Del administrador", dt(2025, 3, 4, 10), dt(2025, 3, 4, 11));
        crearCita(5, "De la otra abogada", dt(2025, 3, 4, 12), dt(2025, 3, 4, 13));
        // Both settings are run in one test. The windows are closed at the end of each pass, so
        // the next pass opens a new agenda under the new flag.
        for (const char* flag : {"S", "N"}) {
            personal.SoloSuAgenda = flag;
            personal.CodUsuario = 5;
            const bool solo = QString(flag) == "S";
            MostrarAgenda();
            TfrmAgenda* f = ventana();
            f->Scheduler->setFecha(QDate(2025, 3, 4));
            QCOMPARE(f->Scheduler->citas().size(), solo ? 1 : 2);
            // Whatever the flag, user 5's appointment is the last one listed.
            QCOMPARE(f->Scheduler->citas().last().asunto, QStringLiteral("De la otra abogada"));
            f->qryActuacion->leerTodo();
            // Restricted, only user 5's own pending action is read; otherwise both are. Either
            // way, the other lawyer's action is found.
            QCOMPARE(f->qryActuacion->filasLeidas(), solo ? 1 : 2);
            QVERIFY(f->qryActuacion->localizar("CODIGO", m_actuacionAjena));

            TfrmListadoAgenda l;
            l.abrir();
            QCOMPARE(l.cbUsuario->isEnabled(), !solo);
            // A restricted user is fixed on himself; the others start on the first user by name.
            QCOMPARE(l.cbUsuario->clave().toInt(), solo ? 5 : 0);
            QCOMPARE(l.cbUsuario->currentText(), solo ? QStringLiteral("OTRA ABOGADA") : QStringLiteral("ADMINISTRADOR"));
            // The user key is cleared before the listing is prepared. Restricted, the listing
            // still holds one row, so the restriction does not depend on the box; unrestricted, it
            // holds two.
            l.cbUsuario->setClave(QVariant());
            informe::FuentesInforme fuentes;
            QVERIFY(l.prepararListado(fuentes));
            QCOMPARE(fuentes.fuente(fuentes.indice("fsAgenda")).filas(), solo ? 1 : 2);
            QVERIFY(fuentes.indice("fsEmpresaAgenda") >= 0);
            CerrarVentanasHijas();
        }
    }

    void panelDeActuacionesAbreLaActuacionYElExpediente()
    {
        QList<QList<int>> abiertas;
        // The opener is replaced so the test records the arguments instead of opening the action's
        // window.
        serviciosExpediente().AbrirActuacion = [&](int e, int c, int n, int a) { abiertas << QList<int>{e, c, n, a}; };
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        // The panel's date starts on today, so the actions dated yesterday are listed as pending.
        QCOMPARE(f->Fecha->fecha(), QDate::currentDate());
        QVERIFY(f->qryActuacion->localizar("CODIGO", m_actuacionAjena));
        QCOMPARE(f->qryActuacion->valor("DESCRIPCION").toString(), QStringLiteral("Recurso de la otra abogada"));
        f->accion("acAccederActuacion")->trigger();
        QCOMPARE(abiertas, QList<QList<int>>({{m_expediente, m_actuacionAjena, 7, 2025}}));
        QCOMPARE(f->qryActuacion->valor("CODIGO").toInt(), m_actuacionAjena); // reopened at the same row
        // A day before the actions: none pending.
        f->Fecha->setFecha(QDate::currentDate().addDays(-2));
        f->abrirActuacionesPendientes();
        QVERIFY(f->qryActuacion->vacia());
        f->Fecha->setFecha(QDate::currentDate());
        f->abrirActuacionesPendientes();
        QVERIFY(f->qryActuacion->localizar("CODIGO", m_actuacionPropia));
        // Opening the case file from the panel shows the open case files window.
        f->accion("acAccederExpediente")->trigger();
        QVERIFY(FormularioAbierto("frmExpedientesAbiertos"));
    }

    void configuracion()
    {
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        // The initial value is 62; after Saturday is ticked, the open agenda reports 126.
        QCOMPARE(f->Scheduler->diasLaborables(), 62);
        prueba::Respuestas r;
        bool vista = false;
        prueba::alAparecer<TfrmConfiguraAgenda>(
            [&r](TfrmConfiguraAgenda* w) {
                QCOMPARE(w->windowTitle(), QStringLiteral("Configuración de la Agenda"));
                // The start combo has 73 entries, and the last entry of the end combo is 23:59.
                QCOMPARE(w->cbInicio->count(), 73);
                QCOMPARE(w->cbFin->itemText(72), QStringLiteral("23:59"));
                // The settings window offers no delete: its delete button is both hidden and
                // disabled.
                QVERIFY(!w->boton(RolBoton::Borrar)->isVisible() && !w->boton(RolBoton::Borrar)->isEnabled());
                w->qryDatos->editar();
                // A start equal to the end is refused with a message, and the record stays in edit
                // mode.
                w->qryDatos->setValor("HORAINICIO", "18:00");
                w->qryDatos->setValor("HORAFIN", "18:00");
                r << mrOk;
                w->bPostClick();
                QCOMPARE(r.ultimo().texto, QStringLiteral("La hora de inicio debe ser anterior a la hora fin"));
                QVERIFY(w->qryDatos->editando());
                // Both combos are set and activated is emitted by hand, as in elegir, so their
                // choice reaches the record.
                for (auto [combo, hora] : {std::pair{w->cbInicio, "23:45"}, std::pair{w->cbFin, "23:59"}}) {
                    combo->setCurrentIndex(combo->findText(hora));
                    emit combo->activated(combo->currentIndex());
                }
                w->chkDias[5]->click(); // Saturday
                w->qryDatos->setValor("INTERVALO_CITAS", 45);
                // Yes answers the save confirmation, after which the record leaves edit mode.
                r << mrSi;
                w->bPostClick();
                QVERIFY(!w->qryDatos->editando());
                w->close();
            },
            &vista);
        MostrarConfiguraAgenda();
        QVERIFY(vista);
        const QVariantMap fila = bd->segundaConexion()->primeraFila("SELECT * FROM AGENDA_CONFIGURACION");
        QCOMPARE(fila.value("HORAINICIO").toString(), QStringLiteral("23:45"));
        QCOMPARE(fila.value("HORAFIN").toString(), QStringLiteral("23:59"));
        QCOMPARE(fila.value("SABADO").toString(), QStringLiteral("S"));
        // The open agenda took the settings.
        QCOMPARE(f->Scheduler->diasLaborables(), 126);
        QCOMPARE(f->Scheduler->inicioTrabajo(), QTime(23, 45));
        QCOMPARE(f->intervaloCitas(), 45);
    }

    void listado()
    {
        crearCita(0, "Firma", dt(2025, 3, 4, 10), dt(2025, 3, 4, 11), 10);
        TfrmListadoAgenda l;
        l.abrir();
        QCOMPARE(l.windowTitle(), QStringLiteral("Impresión de la Agenda"));
        informe::FuentesInforme fuentes;
        {
            prueba::Respuestas r({mrOk});
            // A start date after the end date is refused before any query runs, and
            // prepararListado returns false.
            l.edDesdeFecha->setFecha(QDate(2025, 3, 5));
            l.edHastaFecha->setFecha(QDate(2025, 3, 4));
            QVERIFY(!l.prepararListado(fuentes));
            QCOMPARE(r.ultimo().texto, QStringLiteral("La fecha incio debe ser menor o igual que la fecha hasta"));
        }
        {
            prueba::Respuestas r({mrOk});
            // A valid range with no appointments is refused too, with a confirmation-type message.
            l.edDesdeFecha->setFecha(QDate(2025, 3, 5));
            l.edHastaFecha->setFecha(QDate(2025, 3, 6));
            QVERIFY(!l.prepararListado(fuentes));
            QCOMPARE(r.ultimo().texto, QStringLiteral("No existen registros para esta consulta."));
            QCOMPARE(r.ultimo().tipo, int(mtConfirmacion));
        }
        // With the start date cleared, only the upper bound of 4 March is left, and the
        // appointment on that day is listed.
        l.edDesdeFecha->limpiar();
        l.edHastaFecha->setFecha(QDate(2025, 3, 4));
        bool vista = false;
        int paginas = 0;
        QString texto;
        prueba::alAparecer<TfrmImprimir>(
            [&](TfrmImprimir* p) {
                paginas = p->paginas();
                texto = p->documento().textoPagina(0);
                p->close();
            },
            &vista);
        // Printing opens the preview. The single page must show the subject, the client and the
        // owner's name, which is ADMINISTRADOR for user 0.
        l.btnImprimir->click();
        QVERIFY(vista);
        QCOMPARE(paginas, 1);
        QVERIFY2(texto.contains("Firma") && texto.contains("GARCIA") && texto.contains("ADMINISTRADOR"), qPrintable(texto));
    }

    // A reminder that falls due while the agenda is open is shown to its owner only.
    void recordatorios()
    {
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        // The timer is stopped, so reminders are checked only when the test calls comprobarAvisos.
        f->relojAvisos()->stop();
        // The start is 15 minutes and 1 second ahead, and the reminder fires 15 minutes before it,
        // so it falls due one second from now. The 1.3-second wait passes that point.
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(15 * 60 + 1);
        for (int usuario : {0, 5}) {
            AlmacenAgenda a;
            Cita c;
            c.asunto = usuario == 0 ? "Mía" : "Ajena";
            c.inicio = inicio;
            c.fin = inicio.addSecs(1800);
            c.opciones = agenda::OpcionAviso;
            c.minutosAviso = 15;
            a.grabar(c, usuario, 0);
        }
        {
            // No answers are queued, and no reminder is expected before it falls due.
            prueba::Respuestas r; // nothing due yet
            f->comprobarAvisos();
        }
        QTest::qWait(1300);
        {
            // Only user 0's reminder is shown. User 5's reminder, due at the same moment, is not.
            prueba::Respuestas r({mrOk});
            f->comprobarAvisos();
            QVERIFY(r.ultimo().texto.startsWith("Recordatorio de la agenda: "));
            QVERIFY(r.ultimo().texto.contains("Mía"));
            QVERIFY(!r.ultimo().texto.contains("Ajena"));
        }
        prueba::Respuestas r2; // shown once
        f->comprobarAvisos();
    }

    void exportaciones()
    {
        crearCita(0, "Firma", dt(2025, 3, 4, 10), dt(2025, 3, 4, 11), 10);
        // The second appointment has an empty subject and no client.
        crearCita(0, "", dt(2025, 3, 5, 10), dt(2025, 3, 5, 11));
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        QStringList abiertos;
        plataforma::setAbridor([&](const QString& fichero) {
            abiertos << fichero;
            return true;
        });
        QTemporaryDir dir;
        // The text export writes the file and asks the opener once to open it.
        f->exportar(FormatoExportacion::Texto, dir.filePath("agenda.txt"));
        QFile t(dir.filePath("agenda.txt"));
        QVERIFY(t.open(QIODevice::ReadOnly));
        const QString contenido = QString::fromUtf8(t.readAll());
        QVERIFY(contenido.contains("Firma") && contenido.contains("GARCIA") && contenido.contains("Sin asignar"));
        QCOMPARE(abiertos.size(), 1);
        // An unreadable calendar file changes nothing and says so.
        QFile malo(dir.filePath("malo.ics"));
        QVERIFY(malo.open(QIODevice::WriteOnly));
        malo.write("BEGIN:VCALENDAR\r\nroto");
        malo.close();
        prueba::Respuestas r({mrOk});
        f->cargarOutlook(dir.filePath("malo.ics"));
        QVERIFY(r.ultimo().texto.startsWith("No se han podido cargar las citas de "));
        // The broken file leaves both rows as they were.
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 2);
        // Exported and loaded back: nothing doubled.
        f->exportarOutlook(dir.filePath("agenda.ics"));
        f->cargarOutlook(dir.filePath("agenda.ics"));
        // Loading back a file exported from this same agenda adds no rows.
        QCOMPARE(dm->escalar("SELECT COUNT(*) FROM AGENDA").toInt(), 2);
    }

    // The editor's save when another workstation changed the same appointment meanwhile: refused
    // with the usual message, the other's change kept; then moved here, exported before the move
    // and that file loaded back: the move stays and the user is told.
    void cambiosDeOtroPuestoYFicheroViejo()
    {
        // The appointment is exported before anything changes, so the file holds the state from
        // before the later edits.
        const int id = crearCita(0, "Vista", dt(2027, 5, 6, 10), dt(2027, 5, 6, 11));
        MostrarAgenda();
        TfrmAgenda* f = ventana();
        f->Scheduler->setFecha(QDate(2027, 5, 6));
        QCOMPARE(f->Scheduler->citas().size(), 1);
        QTemporaryDir dir;
        const QString fichero = dir.filePath("manana.ics");
        f->exportarOutlook(fichero);

        auto otra = bd->segundaConexion();
        {
            prueba::Respuestas r({mrOk});
            // The other connection changes the caption while the editor is open. This
            // workstation's save is then refused with the standard modified-record text.
            prueba::alAparecer<TfrmEditorCita>([&](TfrmEditorCita* e) {
                otra->ejecutar("UPDATE AGENDA SET CAPTION = 'Vista oral' WHERE ID = :ID", {{"ID", id}});
                e->edAsunto->setText("Vista aplazada");
                e->bOk->click();
            });
            f->editarCita(f->Scheduler->citas().first());
            QCOMPARE(r.textos(), QStringList({Consulta::textoRegistroModificado()}));
        }
        // The other workstation's caption is kept, and the view redraws with it.
        QCOMPARE(dm->escalar("SELECT CAPTION FROM AGENDA WHERE ID = :ID", {{"ID", id}}).toString(), QStringLiteral("Vista oral"));
        QCOMPARE(dibujadas(f->Scheduler), QStringList({"Vista oral"}));

        // Moved to the next afternoon in the editor.
        prueba::alAparecer<TfrmEditorCita>([](TfrmEditorCita* e) {
            e->edFechaInicio->setDate(QDate(2027, 5, 7));
            e->edHoraInicio->setTime(QTime(16, 0));
            e->edFechaFin->setDate(QDate(2027, 5, 7));
            e->edHoraFin->setTime(QTime(17, 0));
            e->bOk->click();
        });
        f->editarCita(f->Scheduler->citas().first());
        // The appointment moves to 7 May at 16:00. The later load of the older file has to keep
        // this change.
        QCOMPARE(dm->escalar("SELECT INICIO FROM AGENDA WHERE ID = :ID", {{"ID", id}}).toDateTime(), dt(2027, 5, 7, 16));

        // A client chosen in the editor and deleted meanwhile at the other workstation.
        f->Scheduler->setFecha(QDate(2027, 5, 7));
        QCOMPARE(f->Scheduler->citas().size(), 1);
        {
            prueba::Respuestas r({mrOk});
            // Client 11 is chosen in the editor and then deleted through the other connection
            // before the save. The save is refused, and CODCLIENTE is still null.
            prueba::alAparecer<TfrmEditorCita>([&](TfrmEditorCita* e) {
                elegir(e->cbNombre, QStringLiteral("PÉREZ"));
                otra->ejecutar("DELETE FROM CLIENTES WHERE CODIGO = 11");
                e->bOk->click();
            });
            f->editarCita(f->Scheduler->citas().first());
            QCOMPARE(r.textos(), QStringList({"La cita no se ha grabado: su cliente o su usuario se ha eliminado desde otro puesto"}));
            QVERIFY(dm->escalar("SELECT CODCLIENTE FROM AGENDA WHERE ID = :ID", {{"ID", id}}).isNull());
        }

        prueba::Respuestas r({mrOk});
        // Loading the older file leaves the appointment as it is, with the 16:00 start and the
        // other workstation's caption, and reports one appointment kept.
        f->cargarOutlook(fichero);
        QCOMPARE(r.textos(), QStringList({"1 cita se ha dejado como estaba porque se modificó en la agenda después que en el fichero."}));
        const QVariantMap fila = otra->primeraFila("SELECT INICIO, CAPTION FROM AGENDA WHERE ID = :ID", {{"ID", id}});
        QCOMPARE(fila.value("INICIO").toDateTime(), dt(2027, 5, 7, 16));
        QCOMPARE(fila.value("CAPTION").toString(), QStringLiteral("Vista oral"));
    }
};

PLEITORA_QTEST_MAIN(TstAgenda)
#include "tst_agenda.moc"
