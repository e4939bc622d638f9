-- Journal entry numbers handed out under a lock that the caller's transaction holds until it
-- ends: the transaction that takes a number is the one that writes the entry, and a second
-- workstation asking meanwhile waits for it and then gets the next number. The renumbering of
-- the journal takes the same lock.

SET TERM ^ ;

-- Takes the active year's entry counter: its row is locked (created the first time) until the
-- calling transaction commits or rolls back. Returns the active year (0 when none) and the last
-- number the counter handed out. A transaction that finds the row held by another one waits for
-- it (or fails at once when it does not wait); when the other one has committed meanwhile, the
-- counter is taken again as that one left it.
CREATE PROCEDURE BLOQUEAR_CONTADOR_ASIENTOS RETURNS (EJERCICIO INTEGER, ULTIMO INTEGER) AS
DECLARE VARIABLE V_INTENTOS INTEGER = 0;
DECLARE VARIABLE V_HECHO INTEGER = 0;
BEGIN
  EJERCICIO = NULL;
  SELECT FIRST 1 E.EJERCICIO FROM EJERCICIOS E WHERE E.ACTIVADO = 'S' ORDER BY E.EJERCICIO DESC INTO :EJERCICIO;
  EJERCICIO = COALESCE(EJERCICIO, 0);
  WHILE (V_HECHO = 0) DO
  BEGIN
    BEGIN
      ULTIMO = NULL;
      UPDATE CONTADOR_ASIENTOS C SET C.ULTIMO = C.ULTIMO WHERE C.EJERCICIO = :EJERCICIO RETURNING C.ULTIMO INTO :ULTIMO;
      IF (ROW_COUNT = 0) THEN
      BEGIN
        INSERT INTO CONTADOR_ASIENTOS (EJERCICIO, ULTIMO) VALUES (:EJERCICIO, 0);
        ULTIMO = 0;
      END
      V_HECHO = 1;
      WHEN ANY DO
      BEGIN
        V_INTENTOS = V_INTENTOS + 1;
        IF (V_INTENTOS >= 5) THEN EXCEPTION;
      END
    END
  END
END^

-- The next journal entry number: one more than the highest entry in DIARIO and than the last
-- number handed out in the active year, read once the counter is held, so that every entry
-- committed before is counted. The counter stays held until the caller's transaction ends; a
-- number of a transaction that rolls back is handed out again.
ALTER PROCEDURE SIGUIENTE_ASIENTO RETURNS (ASIENTO INTEGER) AS
DECLARE VARIABLE V_EJERCICIO INTEGER;
DECLARE VARIABLE V_ULTIMO INTEGER;
DECLARE VARIABLE V_MAYOR INTEGER;
BEGIN
  EXECUTE PROCEDURE BLOQUEAR_CONTADOR_ASIENTOS RETURNING_VALUES :V_EJERCICIO, :V_ULTIMO;
  V_MAYOR = NULL;
  SELECT MAX(D.ASIENTO) FROM DIARIO D INTO :V_MAYOR;
  ASIENTO = MAXVALUE(COALESCE(V_ULTIMO, 0), COALESCE(V_MAYOR, 0)) + 1;
  UPDATE CONTADOR_ASIENTOS C SET C.ULTIMO = :ASIENTO WHERE C.EJERCICIO = :V_EJERCICIO;
END^

-- After the journal's entries have been renumbered 1, 2, 3...: the active year's counter goes
-- back to the highest number in DIARIO, so the next entry follows on without a gap. Runs in the
-- caller's transaction, holding the counter like SIGUIENTE_ASIENTO.
ALTER PROCEDURE AJUSTAR_CONTADOR_ASIENTOS AS
DECLARE VARIABLE V_EJERCICIO INTEGER;
DECLARE VARIABLE V_ULTIMO INTEGER;
DECLARE VARIABLE V_MAYOR INTEGER;
BEGIN
  EXECUTE PROCEDURE BLOQUEAR_CONTADOR_ASIENTOS RETURNING_VALUES :V_EJERCICIO, :V_ULTIMO;
  V_MAYOR = NULL;
  SELECT MAX(D.ASIENTO) FROM DIARIO D INTO :V_MAYOR;
  UPDATE CONTADOR_ASIENTOS C SET C.ULTIMO = COALESCE(:V_MAYOR, 0) WHERE C.EJERCICIO = :V_EJERCICIO;
END^

-- Renumbers every entry of DIARIO 1, 2, 3... in the order of their numbers, each entry keeping
-- all its lines, whatever numbers there were (gaps, zero, negative ones). Holds the entry counter
-- while it works and leaves it at the last number; returns how many entries there are. Taken in
-- ascending order every entry moves down or stays, onto a number no entry still holds; with a
-- number below 1 that is no longer so, and every entry that changes first moves above every
-- number in use and every number to be given, then down to its own.
CREATE PROCEDURE RENUMERAR_DIARIO RETURNS (ASIENTOS INTEGER) AS
DECLARE VARIABLE V_EJERCICIO INTEGER;
DECLARE VARIABLE V_ULTIMO INTEGER;
DECLARE VARIABLE V_MENOR INTEGER;
DECLARE VARIABLE V_MAYOR INTEGER;
DECLARE VARIABLE V_TOPE INTEGER = 0;
DECLARE VARIABLE V_ASIENTO INTEGER;
BEGIN
  EXECUTE PROCEDURE BLOQUEAR_CONTADOR_ASIENTOS RETURNING_VALUES :V_EJERCICIO, :V_ULTIMO;
  ASIENTOS = 0;
  SELECT MIN(D.ASIENTO) FROM DIARIO D INTO :V_MENOR;
  SELECT MAX(D.ASIENTO) FROM DIARIO D INTO :V_MAYOR;
  -- Above every number in use and above the count of entries, which cannot exceed the span.
  IF (V_MENOR < 1) THEN V_TOPE = V_MAYOR + (V_MAYOR - V_MENOR + 1);
  FOR SELECT DISTINCT D.ASIENTO FROM DIARIO D WHERE D.ASIENTO <= :V_MAYOR ORDER BY D.ASIENTO INTO :V_ASIENTO DO
  BEGIN
    ASIENTOS = ASIENTOS + 1;
    IF (V_ASIENTO <> ASIENTOS) THEN
      UPDATE DIARIO D SET D.ASIENTO = :V_TOPE + :ASIENTOS WHERE D.ASIENTO = :V_ASIENTO;
  END
  IF (V_TOPE > 0) THEN
    UPDATE DIARIO D SET D.ASIENTO = D.ASIENTO - :V_TOPE WHERE D.ASIENTO > :V_TOPE;
  UPDATE CONTADOR_ASIENTOS C SET C.ULTIMO = :ASIENTOS WHERE C.EJERCICIO = :V_EJERCICIO;
END^

SET TERM ; ^
