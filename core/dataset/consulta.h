// The data set every window works through: a query (read in the program's reader, written in
// units of work) with named :PARAMETERS, rows read from the database as they are needed, typed fields by name, editing
// with the before/after events, cached updates applied all-or-nothing, master-detail, locate and
// reopening at the current row. A window's queries (qryDatos, qryFacturas...) are objects of this
// class whose objectName is the component name, so that other windows find them with findChild.
#pragma once

#include "core/data/firebird.h"
#include "core/util/currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class Tdm;
class Consulta;
struct TramoVentana;

// Misuse of a data set: an unknown field, writing while browsing, deleting on an empty set...
// (programming errors, as the platform's own data-set errors were).
class ErrorConsulta : public std::runtime_error {
public:
    explicit ErrorConsulta(const QString& mensaje) : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}
    const QString& mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

// Thrown by a before-event handler to cancel the operation quietly: the data set stays as it
// was and the exception reaches the caller of the operation (who may ignore it).
struct Abortar {};

// A list of handlers for one of the data set's named events. Handlers run in the order they were
// connected; an exception from a handler stops the operation and reaches its caller.
template <typename... Args>
class Evento {
public:
    using Manejador = std::function<void(Args...)>;
    // Adds a handler; returns an id for desconectar().
    int conectar(Manejador m)
    {
        m_lista.push_back({++m_ultimo, std::move(m)});
        return m_ultimo;
    }
    void desconectar(int id)
    {
        std::erase_if(m_lista, [id](const auto& e) { return e.first == id; });
    }
    bool vacio() const { return m_lista.empty(); }
    void operator()(Args... a) const
    {
        const auto copia = m_lista; // a handler may connect or disconnect others
        for (const auto& e : copia) e.second(a...);
    }

private:
    std::vector<std::pair<int, Manejador>> m_lista;
    int m_ultimo = 0;
};

// What a field is: the column of the query (or a calculated or in-memory field).
struct DefCampo {
    QString nombre;            // as the query names it (upper case unless quoted)
    fb::Tipo tipo = fb::Tipo::Texto;
    int longitud = 0;          // declared characters of a text column (0: unknown or not text)
    int escala = 0;
    QString campoTabla;        // column of the table it comes from ("" for expressions)
    QString tabla;             // that table
    bool calculado = false;    // filled by the data set's per-row callback
};

// One value of one field, read-only, with the typed conversions windows use.
class ValorCampo {
public:
    ValorCampo(const DefCampo& def, QVariant valor) : m_def(&def), m_valor(std::move(valor)) {}

    const DefCampo& def() const { return *m_def; }
    const QVariant& valor() const { return m_valor; }
    bool esNulo() const { return m_valor.isNull(); }
    // Text as a window reads it: "" for null; dates dd/MM/yyyy (with the time when it has one).
    QString texto() const;
    int entero() const;              // 0 for null
    qint64 entero64() const;
    double flotante() const;
    Currency moneda() const;         // exact for amounts written with setMoneda
    QDateTime fechaHora() const;     // invalid for null
    QDate fecha() const;             // date part; invalid for null
    // Null or the zero date (30.12.1899), which date boxes show as empty.
    bool fechaVacia() const;
    QByteArray bytes() const;        // blob contents (text as UTF-8)

private:
    const DefCampo* m_def;
    QVariant m_valor;
};

struct FilaConsulta; // one row of values (private to the data set)

// Read access to one row of a data set (any row, not only the current one): what calculated
// fields, row colours and preview lines are computed from.
class RegistroConsulta {
public:
    RegistroConsulta(const Consulta* q, const FilaConsulta* fila) : m_q(q), m_fila(fila) {}
    ValorCampo campo(const QString& nombre) const;
    QVariant valor(const QString& nombre) const;
    bool valido() const { return m_fila != nullptr; }

private:
    const Consulta* m_q;
    const FilaConsulta* m_fila;
};

// A field of the current row: typed reading and writing (writing needs edit or insert state).
class Campo {
public:
    Campo(Consulta* q, int indice) : m_q(q), m_i(indice) {}

    const DefCampo& def() const;
    QString nombre() const { return def().nombre; }
    fb::Tipo tipo() const { return def().tipo; }
    int longitud() const { return def().longitud; }
    int indice() const { return m_i; }

    ValorCampo leer() const;
    QVariant valor() const;
    bool esNulo() const { return leer().esNulo(); }
    QString texto() const { return leer().texto(); }
    int entero() const { return leer().entero(); }
    qint64 entero64() const { return leer().entero64(); }
    double flotante() const { return leer().flotante(); }
    Currency moneda() const { return leer().moneda(); }
    QDateTime fechaHora() const { return leer().fechaHora(); }
    QDate fecha() const { return leer().fecha(); }
    bool fechaVacia() const { return leer().fechaVacia(); }
    QByteArray bytes() const { return leer().bytes(); }
    // The value as read from the database or last applied (the :OLD_ value).
    QVariant valorOriginal() const;

    void setValor(const QVariant& v);
    void setTexto(const QString& t) { setValor(t); }
    void setEntero(int v) { setValor(v); }
    void setFlotante(double v) { setValor(v); }
    void setMoneda(Currency c) { setValor(QVariant::fromValue(c)); }
    void setFecha(const QDate& d);   // without time; an invalid date writes null
    void setFechaHora(const QDateTime& d) { setValor(d.isValid() ? QVariant(d) : QVariant()); }
    void setBytes(const QByteArray& b) { setValor(b); }
    void setNulo() { setValor(QVariant()); }

private:
    Consulta* m_q;
    int m_i;
};

class Consulta : public QObject {
    Q_OBJECT
public:
    enum class Estado { Inactiva, Navegando, Editando, Insertando };
    Q_ENUM(Estado)
    // Which database of the data module it reads.
    enum class Base { Datos, Informes };
    // What a failed apply does with the change the database refused (the rest stays pending).
    enum class AlFallar { Conservar, DescartarFallido, DescartarTodo };
    // Kind of pending change of a row.
    enum class Cambio { Ninguno, Insertada, Modificada, Borrada };
    enum OpcionLocalizar { SinMayusculas = 1, Parcial = 2 };
    Q_DECLARE_FLAGS(OpcionesLocalizar, OpcionLocalizar)
    // Update statements with :FIELD and :OLD_FIELD parameters (empty: not allowed / generated).
    struct Actualizacion {
        QString insertar, modificar, borrar, refrescar;
    };
    using FuncionCalculo = std::function<QVariant(const RegistroConsulta&)>;

    explicit Consulta(QObject* padre = nullptr, const QString& nombre = QString());
    ~Consulta() override;

    // ---- where it runs (default: the global dm's main database and its transacion)
    void setModulo(Tdm* modulo) { m_modulo = modulo; }
    void setBase(Base b) { m_base = b; }
    void setConexion(fb::BaseDatos* bd, fb::Transaccion* tr);

    // ---- SQL and parameters. Parameter values are kept by name and survive a new SQL text;
    // a new text closes an open data set.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    QStringList parametros() const;          // names used by the current text, in order
    void setParametro(const QString& nombre, const QVariant& valor);
    void setParametros(const QVariantMap& valores);
    QVariant parametro(const QString& nombre) const;

    // ---- fields without SQL (an in-memory data set) and calculated fields (set before opening)
    void definirCampo(const QString& nombre, fb::Tipo tipo, int longitud = 0);
    void definirCalculado(const QString& nombre, fb::Tipo tipo, FuncionCalculo funcion, int longitud = 0);

    // ---- opening. abrir() reads only the first row; more are read as navigation, views or
    // leerTodo() need them.
    void abrir();
    // Closing drops the rows, a row being edited and any changes not yet applied.
    void cerrar();
    void reabrir();                         // cerrar() + abrir()
    // Reopens and goes back to the row it was on, found by its key (by its position when the
    // data set has no key). False when that row is no longer there (the first row is current).
    bool refrescar();
    bool activa() const { return m_estado != Estado::Inactiva; }
    bool todoLeido() const { return m_todoLeido; }
    int leerMas(int n);                     // reads up to n more rows; returns how many came
    // True while views are told of rows just read from the cursor (not of a change of data).
    bool leyendo() const { return m_leyendo; }
    // Reads every row of the list (those before the rows held around a row included).
    void leerTodo();
    int filasLeidas() const { return static_cast<int>(m_filas.size()); }
    // Rows of the whole result (with pending changes): counted in SQL without reading them
    // when not all are read yet.
    int totalFilas();

    // ---- navigation
    bool vacia() const { return m_filas.empty(); }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int filaActual() const { return m_actual; }
    bool irAFila(int fila);                 // false when there is no such row
    void primero();
    void anterior();
    void siguiente();
    // Reads to the end; a long list whose order the rows around a row can be read by (abrirEn)
    // holds its last rows instead, read backwards from its end, and the rows before them as the
    // user goes up.
    void ultimo();

    // ---- fields
    int numeroCampos() const { return static_cast<int>(m_campos.size()); }
    const DefCampo& defCampo(int i) const { return m_campos.at(static_cast<size_t>(i)); }
    int indiceCampo(const QString& nombre) const;   // -1 when there is none (case-insensitive)
    bool tieneCampo(const QString& nombre) const { return indiceCampo(nombre) >= 0; }
    Campo campo(const QString& nombre);             // throws ErrorConsulta for an unknown name
    Campo campo(int indice) { return Campo(this, indice); }
    QVariant valor(const QString& nombre) const;    // current row; null when none
    void setValor(const QString& nombre, const QVariant& v) { campo(nombre).setValor(v); }
    QVariant valorEn(int fila, int columna) const;
    QVariant valorEn(int fila, const QString& nombre) const;
    RegistroConsulta registro(int fila) const;
    RegistroConsulta registroActual() const { return registro(m_actual); }

    // ---- editing
    Estado estado() const { return m_estado; }
    bool editando() const { return m_estado == Estado::Editando || m_estado == Estado::Insertando; }
    bool modificado() const { return m_modificado; }
    void editar();            // on an empty data set: inserts
    void insertar();          // a new row before the current one
    void anadir();            // a new row at the end (reads to the end first)
    void grabar();            // post; in cached mode the change waits for aplicarActualizaciones()
    void cancelar();
    void borrar();
    // Before moving away from a row being edited: posts it when changed, else cancels it.
    void comprobarModoNavegacion();
    // Cambio of a row (Insertada for a new row not yet applied).
    Cambio cambioDeFila(int fila) const;

    // ---- updates
    void setEnCache(bool enCache) { m_enCache = enCache; }
    bool enCache() const { return m_enCache; }
    void setActualizacion(const Actualizacion& a) { m_actualizacion = a; }
    const Actualizacion& actualizacion() const { return m_actualizacion; }
    // Statements generated from the columns of the query that come from that table: insert of
    // the non-null ones, update of the changed ones and delete by the key's old values; the
    // explicit statements of setActualizacion() take precedence.
    void setTablaActualizacion(const QString& tabla, const QStringList& clave = {QStringLiteral("CODIGO")});
    bool hayCambiosPendientes() const { return !m_pendientes.empty(); }
    int cambiosPendientes() const { return static_cast<int>(m_pendientes.size()); }
    // Runs every pending change in one unit of work: all are written or none; the unit commits
    // unless it runs inside the caller's. A row still being edited is posted first. An update
    // writes the changed columns only, after checking that another workstation has not changed
    // them (or deleted the row) since they were read; an update or delete that reaches no row
    // is refused as well (fb::ErrorBD::esRegistroCambiado). On a refusal the unit is undone,
    // the data set keeps its rows as they were before the call except for what alFallar
    // discards, and the fb::ErrorBD is rethrown. A row changed elsewhere and a row another
    // workstation holds (esBloqueo) are no refusal of the change: every change stays pending,
    // whatever alFallar says.
    void aplicarActualizaciones(AlFallar alFallar = AlFallar::Conservar);
    // Discards the pending changes: modified rows get their values back, new rows go, deleted
    // rows come back where they were. A row being edited is cancelled first.
    void cancelarActualizaciones();
    Cambio cambioFallido() const { return m_cambioFallido; }
    // The texts of a change refused because the row was changed or deleted elsewhere (and of a
    // delete of a row deleted elsewhere already).
    static QString textoRegistroModificado();
    static QString textoRegistroEliminado();
    static QString textoRegistroYaEliminado();

    // ---- keys, master-detail, locate
    void setCamposClave(const QStringList& campos) { m_clave = campos; }
    // The explicit key, else the key of the update table, else CODIGO when the query has it.
    QStringList camposClave() const;
    // Parameters of this data set take the values of the master's current row by name (or by
    // the given parameter -> master field names); while open it is re-queried when the master
    // moves to a row with other values (a row being edited here is posted first; cached changes
    // not yet applied are dropped with the old rows, so apply them before). nullptr unlinks.
    void setMaestra(Consulta* maestra, const QMap<QString, QString>& enlaces = {});
    Consulta* maestra() const { return m_maestra; }
    // Moves to the first row whose fields equal the values; false (and no move) when none.
    bool localizar(const QString& campo, const QVariant& valor, OpcionesLocalizar opciones = {});
    bool localizar(const QVariantMap& valores, OpcionesLocalizar opciones = {});

    // ---- standing on one row by its key without reading the list down to it
    // Opens (closing first) standing on the row whose fields have these values (its key, as a
    // rule): that row is read at once by itself, and the rows of the list before it are read
    // behind it (the first few hundred at once, then a few milliseconds at a time while the
    // program idles) until it is reached in its place; then the data set holds the list,
    // standing on that row, as a locate would have left it. Until then it holds that one row (rellenando()), which can be edited and saved;
    // a step that needs the list (a move, a locate, a new row, a delete, reading more) first
    // finishes the reading. A query that cannot be read by its key (a FIRST or SKIP of its own,
    // unnamed or repeated columns) is opened and located as before. False when the query has
    // no such row: the data set is then open on its first row.
    //
    // When the list's order can be read from its text (the outermost ORDER BY names columns of the
    // list), the key is unique in it and the list is long, the row is instead shown with the rows
    // around it, read at once (a hundred before and a hundred after, each from where the row
    // stands in that order), and nothing is read behind: the rows before them are read as the user
    // goes up (leerAntes(), which the grid calls when it comes near its top), the rows after them
    // as the user goes down, so that a window holds only the rows it has shown (hayFilasAntes()).
    bool abrirEn(const QVariantMap& valores);
    // Moves to the row with these key values: at once when it is among the rows read; otherwise
    // the data set is opened again standing on it (abrirEn), unless it holds changes not
    // applied yet (a locate reading down keeps them). False, and no move, when the query has no
    // such row.
    bool irAClave(const QVariantMap& valores);
    bool rellenando() const { return m_relleno != nullptr; }
    // Rows of the list before the first one held, not read yet (see abrirEn).
    bool hayFilasAntes() const;
    // Reads up to n of the rows before the first one held, and puts them before it (the current
    // row stays the same row); returns how many came.
    int leerAntes(int n);

    // ---- reading a whole list once, from start to end, without holding it (exports)
    // A new, closed data set over the same statement, parameters (as this one was opened with,
    // the master's values included), calculated fields and connection: what this one lists,
    // read again from the database, without touching this one's rows.
    std::unique_ptr<Consulta> copiaDeLectura(QObject* padre = nullptr) const;
    // Lets go of the rows read so far, the cursor staying where it is (no row is current until
    // more are read). Refused while a row is edited or changes are pending.
    void soltarFilasLeidas();
    // Reads at once what is left of the list behind the row abrirEn stands on (or before the
    // rows held around it).
    void completarRelleno();

    // ---- aggregates over the whole result, pending changes included: in SQL over the query
    // (one statement, without reading its rows) while not all rows are read, else over the rows
    // in memory; a calculated field makes it read every row. Sums of floating-point fields are
    // Currency (exact to the ten-thousandth), of other fields qint64.
    struct Resumen {
        int filas = 0;
        QVariantMap sumas; // by upper-case field name
    };
    Resumen resumir(const QStringList& camposSuma);
    QVariant suma(const QString& campo);

    // ---- control updates, as DisableControls/EnableControls: while disabled, views, bound
    // controls and detail data sets are not told of changes; enabling tells them once.
    void desactivarControles();
    void activarControles();
    bool controlesDesactivados() const { return m_desactivados > 0; }

    // ---- the events the windows hook (before-events may throw Abortar to cancel)
    Evento<Consulta&> antesDeAbrir, despuesDeAbrir, antesDeCerrar, despuesDeCerrar;
    Evento<Consulta&> antesDeEditar, despuesDeEditar, antesDeInsertar, despuesDeInsertar;
    Evento<Consulta&> alNuevoRegistro; // the new row's key and defaults (not counted as a change)
    Evento<Consulta&> antesDeGrabar, despuesDeGrabar, antesDeCancelar, despuesDeCancelar;
    Evento<Consulta&> antesDeBorrar, despuesDeBorrar, antesDeDesplazar, despuesDeDesplazar;

signals:
    // For views: the row list and the fields change wholesale between these two.
    void antesDeReiniciar();
    void reiniciada();
    void filasAInsertar(int primera, int ultima);
    void filasInsertadas(int primera, int ultima);
    void filasAEliminar(int primera, int ultima);
    void filasEliminadas(int primera, int ultima);
    void filaModificada(int fila);
    // For windows and bound controls.
    void estadoCambiado(Consulta::Estado estado);
    void desplazada(int fila);
    // A field of the current row changed (campo), or the whole row did (campo empty: moved,
    // cancelled, reopened).
    void datosCambiados(const QString& campo);

private:
    friend class Campo;
    friend class RegistroConsulta;
    using PFila = std::shared_ptr<FilaConsulta>;

    Tdm* moduloDatos() const;
    fb::BaseDatos& bd() const;
    fb::Transaccion& tr() const;
    void enUnidad(const std::function<void()>& paso);
    void vigilarCursor();
    void quitarAvisoUnidad();
    bool mismoValorGuardado(const DefCampo& d, const QVariant& a, const QVariant& b) const;
    void comprobarSinCambiosAjenos(const FilaConsulta& f);
    void prepararSeleccion();
    std::vector<DefCampo> camposDeSentencia() const;
    PFila leerFila();
    void calcular(FilaConsulta& f) const;
    void comprobarActiva() const;
    void moverA(int fila);
    bool asegurarFila(int fila);
    void insertarFila(int pos, PFila f);
    PFila quitarFila(int pos);
    int posicionDe(const FilaConsulta* f) const;
    void escribirValor(int indice, const QVariant& v);
    QVariant normalizar(const DefCampo& d, const QVariant& v) const;
    void nuevaFila(bool alFinal);
    void anotarPendiente(const PFila& f);
    void deshacerCambio(const PFila& f);
    void ejecutarCambio(FilaConsulta& f, QVariantList* refresco);
    QString sentenciaPara(const FilaConsulta& f) const;
    fb::Sentencia& sentencia(const QString& sql);
    void asignarParametros(fb::Sentencia& s, const FilaConsulta& f) const;
    QString claveDe(const FilaConsulta& f) const;
    bool coincide(const FilaConsulta& f, const std::vector<std::pair<int, QVariant>>& buscados, OpcionesLocalizar o) const;
    QVariantMap parametrosDeMaestra() const;
    void maestraCambiada();
    bool emitir() const { return m_desactivados == 0; }
    PFila filaDelCursor(fb::Sentencia* cursor = nullptr);
    enum class PorClave { Hallada, Ninguna, Imposible };
    PorClave leerPorClave(const QVariantMap& valores, const QVariantMap& parametros, QVariantList& fila, bool* unica = nullptr);
    bool abrirInterno(const QVariantMap* clave, bool* hallada);
    bool pasoRelleno(qint64 msMaximo, int filasMaximas = -1);
    void programarRelleno();
    void terminarRelleno(bool hallada);
    void dejarRelleno();
    bool abrirVentana();
    bool ordenDeLista(std::vector<std::pair<int, bool>>& orden, int& deLista) const;
    bool tramoVentana(const std::vector<std::pair<int, bool>>& orden, int deLista, const FilaConsulta* fila, bool haciaAtras,
                      TramoVentana& tramo);
    bool irAlFinalPorOrden();
    void leerHastaElFinal();
    void ponerDelante(std::vector<std::shared_ptr<FilaConsulta>> nuevas);
    int leerAntes(int n, const std::function<void()>& cadaTanto);
    void soltarFilas(std::vector<std::shared_ptr<FilaConsulta>> filas);
    bool cursoresAbiertos() const { return !m_todoLeido || hayFilasAntes(); }

    Tdm* m_modulo = nullptr;
    Base m_base = Base::Datos;
    fb::BaseDatos* m_bd = nullptr;
    fb::Transaccion* m_tr = nullptr;

    QString m_sql;
    QVariantMap m_params;                       // by upper-case name
    QVariantMap m_paramsAbiertos;               // the values the open result was read with
    std::unique_ptr<fb::Sentencia> m_sel;
    fb::BaseDatos* m_selBd = nullptr;
    unsigned int m_selHandle = 0;
    Tdm* m_moduloAviso = nullptr;               // a unit of work the open cursor was opened in
    int m_avisoUnidad = 0;
    QHash<QString, std::shared_ptr<fb::Sentencia>> m_sentencias; // update statements by text

    std::vector<DefCampo> m_definidos;          // in-memory fields
    struct Calculado {
        DefCampo def;
        FuncionCalculo funcion;
    };
    std::vector<Calculado> m_calculados;
    std::vector<DefCampo> m_campos;
    QHash<QString, int> m_indice;
    std::vector<int> m_indicesCalculados;

    std::vector<PFila> m_filas;
    std::vector<PFila> m_pendientes;            // in the order the changes were made
    QSet<QString> m_clavesEscritas;             // rows this data set wrote while its cursor is open
    int m_actual = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_todoLeido = true;
    bool m_memoria = false;
    bool m_leyendo = false;
    Estado m_estado = Estado::Inactiva;
    bool m_modificado = false;
    QVariantList m_copiaEdicion;
    int m_desactivados = 0;

    bool m_enCache = false;
    Actualizacion m_actualizacion;
    QString m_tablaActualizacion;
    QStringList m_claveActualizacion;
    QStringList m_clave;
    Cambio m_cambioFallido = Cambio::Ninguno;

    struct Relleno;
    std::unique_ptr<Relleno> m_relleno;      // the list being read behind the row abrirEn stands on
    quint64 m_generacionRelleno = 0;
    struct Ventana;
    std::unique_ptr<Ventana> m_ventana;      // the cursors of the rows held around a row read by its key

    Consulta* m_maestra = nullptr;
    QMap<QString, QString> m_enlaces;
    QList<QMetaObject::Connection> m_conexionesMaestra;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Consulta::OpcionesLocalizar)

// The scratch row the filter, listing and posting windows bind their lookup boxes to (ID1..ID25
// integers, S_CUENTA1 and S_CUENTA2 text 11), held in memory instead of the TEMPORAL table:
// open, in insert state, never written to the database.
Consulta* crearTemporal(QObject* padre, const QString& nombre = QStringLiteral("qryTemporal"));
