-- Every writer of journal lines holds the entry counter (BLOQUEAR_CONTADOR_ASIENTOS) to the end of
-- its transaction, not only the writers that take a new entry number. The closing of a year takes
-- the counter before it reads the year's balances: a line added, changed or deleted by another
-- workstation is either committed before those balances are read, and counted, or waits for the
-- closing to end and then finds its year closed. Without this, a line deleted or re-posted while
-- the closing was adding up the year was left out of (or counted twice in) the closing entry.
-- The counter is taken once a transaction (context variable CONTADOR_ASIENTOS); the move of lines
-- at the activation of a year (marker TRASPASO_DIARIO) takes nothing.

SET TERM ^ ;

ALTER PROCEDURE COMPROBAR_EJERCICIO_ABIERTO (ANTERIOR INTEGER, NUEVO INTEGER) AS
DECLARE VARIABLE V_CERRADO INTEGER;
DECLARE VARIABLE V_EJERCICIO INTEGER;
DECLARE VARIABLE V_ULTIMO INTEGER;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'TRASPASO_DIARIO') = 'S') THEN EXIT;
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CONTADOR_ASIENTOS') IS DISTINCT FROM 'S') THEN
  BEGIN
    EXECUTE PROCEDURE BLOQUEAR_CONTADOR_ASIENTOS RETURNING_VALUES :V_EJERCICIO, :V_ULTIMO;
    RDB$SET_CONTEXT('USER_TRANSACTION', 'CONTADOR_ASIENTOS', 'S');
  END
  -- Read once the counter is held: a closing that committed meanwhile is seen.
  V_CERRADO = NULL;
  SELECT FIRST 1 EJERCICIO FROM EJERCICIOS
    WHERE EJERCICIO IN (:ANTERIOR, :NUEVO) AND CERRADO = 'S'
    INTO :V_CERRADO;
  IF (V_CERRADO IS NOT NULL) THEN
    EXCEPTION E_EJERCICIO_CERRADO
      'El ejercicio ' || V_CERRADO || ' está cerrado: no se pueden añadir, modificar ni eliminar sus apuntes';
END^

SET TERM ; ^
