<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AddScriptPanel</name>
    <message>
        <source>Script from Maya</source>
        <translation>Script desde Maya</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>The script&apos;s code</source>
        <translation>El código del script</translation>
    </message>
    <message>
        <source>Web page (optional)</source>
        <translation>Página web (opcional)</translation>
    </message>
    <message>
        <source>Video link (optional)</source>
        <translation>Enlace de vídeo (opcional)</translation>
    </message>
    <message>
        <source>Public: other players may run it</source>
        <translation>Público: otros jugadores pueden ejecutarlo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Add to library</source>
        <translation>Añadir a la biblioteca</translation>
    </message>
</context>
<context>
    <name>AvatarEditor</name>
    <message>
        <source>Body</source>
        <translation>Cuerpo</translation>
    </message>
    <message>
        <source>Ears</source>
        <translation>Orejas</translation>
    </message>
    <message>
        <source>Hair</source>
        <translation>Pelo</translation>
    </message>
    <message>
        <source>Beard</source>
        <translation>Barba</translation>
    </message>
    <message>
        <source>Eyebrows</source>
        <translation>Cejas</translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation>Ojos</translation>
    </message>
    <message>
        <source>Mouth</source>
        <translation>Boca</translation>
    </message>
    <message>
        <source>Helmet</source>
        <translation>Casco</translation>
    </message>
    <message>
        <source>Glasses</source>
        <translation>Gafas</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Máscara</translation>
    </message>
    <message>
        <source>Armour</source>
        <translation>Armadura</translation>
    </message>
    <message>
        <source>Cape</source>
        <translation>Capa</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation>Arma</translation>
    </message>
    <message>
        <source>Second weapon</source>
        <translation>Segunda arma</translation>
    </message>
    <message>
        <source>Shield</source>
        <translation>Escudo</translation>
    </message>
    <message>
        <source>Bow</source>
        <translation>Arco</translation>
    </message>
    <message>
        <source>Crossbow</source>
        <translation>Ballesta</translation>
    </message>
</context>
<context>
    <name>AvatarEditorScreen</name>
    <message>
        <source>Default</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Angry</source>
        <translation>Enfadado</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Muerto</translation>
    </message>
    <message>
        <source>Happy</source>
        <translation>Contento</translation>
    </message>
    <message>
        <source>One-handed</source>
        <translation>A una mano</translation>
    </message>
    <message>
        <source>Two-handed</source>
        <translation>A dos manos</translation>
    </message>
    <message>
        <source>Bow</source>
        <translation>Arco</translation>
    </message>
    <message>
        <source>Crossbow</source>
        <translation>Ballesta</translation>
    </message>
    <message>
        <source>‹  Back</source>
        <translation>‹  Atrás</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Your avatar</source>
        <translation>Tu avatar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Al azar</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Expresión</translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation>Arma</translation>
    </message>
    <message>
        <source>Hide ears</source>
        <translation>Ocultar las orejas</translation>
    </message>
    <message>
        <source>Crop hair</source>
        <translation>Recortar el pelo</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nada</translation>
    </message>
</context>
<context>
    <name>AvatarTurntable</name>
    <message>
        <source>Turn left</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Girar a la derecha</translation>
    </message>
</context>
<context>
    <name>ChangePasswordPanel</name>
    <message>
        <source>Change password</source>
        <translation>Cambiar la contraseña</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Contraseña actual</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Contraseña nueva</translation>
    </message>
    <message>
        <source>Repeat the new password</source>
        <translation>Repite la contraseña nueva</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
</context>
<context>
    <name>ConnectPanel</name>
    <message>
        <source>Connect to Maya</source>
        <translation>Conectar con Maya</translation>
    </message>
    <message>
        <source>Start the Quorin command server in Maya and enter the address and port of that computer.</source>
        <translation>Inicia el servidor de comandos de Quorin en Maya e introduce la dirección y el puerto de ese ordenador.</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Address, e.g. 192.168.1.20 or maya-pc.local</source>
        <translation>Dirección, p. ej. 192.168.1.20 o maya-pc.local</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Puerto</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
</context>
<context>
    <name>ConnectTutorialPanel</name>
    <message>
        <source>Connect to Maya</source>
        <translation>Conectar con Maya</translation>
    </message>
    <message>
        <source>Start the Quorin command server in Maya, then enter the IP address and port it shows.</source>
        <translation>Inicia el servidor de comandos de Quorin en Maya y luego introduce la dirección IP y el puerto que muestra.</translation>
    </message>
</context>
<context>
    <name>DuelPanel</name>
    <message>
        <source>Exp</source>
        <translation>Exp</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <source>Likes</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Followers</source>
        <translation>Seguidores</translation>
    </message>
    <message>
        <source>Attack</source>
        <translation>Atacar</translation>
    </message>
    <message>
        <source>Rage</source>
        <translation>Furia</translation>
    </message>
    <message>
        <source>Leave the duel</source>
        <translation>Salir del duelo</translation>
    </message>
    <message>
        <source>Getting the duel ready…</source>
        <translation>Preparando el duelo…</translation>
    </message>
</context>
<context>
    <name>InboxTab</name>
    <message>
        <source>Your inbox is empty. News from the Quorin team and new tools for your library will arrive here.</source>
        <translation>Tu buzón está vacío. Aquí llegarán las novedades del equipo de Quorin y herramientas nuevas para tu biblioteca.</translation>
    </message>
</context>
<context>
    <name>JobPanel</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Postularse</translation>
    </message>
</context>
<context>
    <name>JobTemplate</name>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Delete this job?</source>
        <translation>¿Borrar este empleo?</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Delete this job</source>
        <translation>Borrar este empleo</translation>
    </message>
</context>
<context>
    <name>JobsTab</name>
    <message>
        <source>Post a job</source>
        <translation>Publicar una oferta</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>Publicar</translation>
    </message>
    <message>
        <source>No job has been posted yet. Have work for a Maya artist? Post the first one.</source>
        <translation>Todavía no hay ofertas. ¿Tienes trabajo para un artista de Maya? Publica la primera.</translation>
    </message>
    <message>
        <source>Job title</source>
        <translation>Puesto</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Location (optional)</source>
        <translation>Lugar (opcional)</translation>
    </message>
    <message>
        <source>Rate, e.g. 400 a day (optional)</source>
        <translation>Tarifa, p. ej. 400 al día (opcional)</translation>
    </message>
    <message>
        <source>Web address to apply at</source>
        <translation>Dirección web donde postularse</translation>
    </message>
    <message>
        <source>Description (optional)</source>
        <translation>Descripción (opcional)</translation>
    </message>
</context>
<context>
    <name>JobsTutorialPanel</name>
    <message>
        <source>Jobs board</source>
        <translation>Tablón de empleo</translation>
    </message>
    <message>
        <source>Job offers for Maya artists. Tap one to read more, or post an offer of your own.</source>
        <translation>Ofertas de trabajo para artistas de Maya. Toca una para leer más o publica la tuya.</translation>
    </message>
</context>
<context>
    <name>LeaderboardRow</name>
    <message>
        <source>You</source>
        <translation>Tú</translation>
    </message>
    <message>
        <source>score</source>
        <translation>puntos</translation>
    </message>
    <message>
        <source>likes</source>
        <translation>me gusta</translation>
    </message>
    <message>
        <source>scripts</source>
        <translation>scripts</translation>
    </message>
</context>
<context>
    <name>LibraryPanels</name>
    <message>
        <source>Import a script</source>
        <translation>Importar un script</translation>
    </message>
    <message>
        <source>Maya scripts (*.py *.mel)</source>
        <translation>Scripts de Maya (*.py *.mel)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Drop a .py or .mel file to add it</source>
        <translation>Suelta un archivo .py o .mel para añadirlo</translation>
    </message>
    <message>
        <source>Library menu</source>
        <translation>Menú de la biblioteca</translation>
    </message>
    <message>
        <source>New script</source>
        <translation>Script nuevo</translation>
    </message>
    <message>
        <source>Import file…</source>
        <translation>Importar archivo…</translation>
    </message>
    <message>
        <source>New category</source>
        <translation>Categoría nueva</translation>
    </message>
    <message>
        <source>Delete a category</source>
        <translation>Borrar una categoría</translation>
    </message>
    <message>
        <source>Restore default scripts</source>
        <translation>Restaurar los scripts predeterminados</translation>
    </message>
    <message>
        <source>Category name</source>
        <translation>Nombre de la categoría</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Crear</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>There is no category to delete.</source>
        <translation>No hay ninguna categoría que borrar.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Edit code</source>
        <translation>Editar el código</translation>
    </message>
    <message>
        <source>Move to…</source>
        <translation>Mover a…</translation>
    </message>
    <message>
        <source>Move to category</source>
        <translation>Mover a la categoría</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Mover</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Documentation link</source>
        <translation>Enlace a la documentación</translation>
    </message>
    <message>
        <source>Demo video link</source>
        <translation>Enlace al vídeo de demostración</translation>
    </message>
    <message>
        <source>Public: listed on your profile</source>
        <translation>Público: aparece en tu perfil</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>Documentación</translation>
    </message>
    <message>
        <source>Watch demo</source>
        <translation>Ver la demostración</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>LoadingCover</name>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
</context>
<context>
    <name>LogPanel</name>
    <message>
        <source>App log</source>
        <translation>Registro de la app</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Quorin</source>
        <translation>Quorin</translation>
    </message>
    <message>
        <source>Loading your library…</source>
        <translation>Cargando tu biblioteca…</translation>
    </message>
    <message>
        <source>Creating your account…</source>
        <translation>Creando tu cuenta…</translation>
    </message>
    <message>
        <source>Loading the player…</source>
        <translation>Cargando el jugador…</translation>
    </message>
</context>
<context>
    <name>MainScreen</name>
    <message>
        <source>Quorin</source>
        <translation>Quorin</translation>
    </message>
    <message>
        <source>Script library</source>
        <translation>Biblioteca de scripts</translation>
    </message>
    <message>
        <source>Categories</source>
        <translation>Categorías</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Columnas</translation>
    </message>
    <message>
        <source>Search scripts (Ctrl+F)</source>
        <translation>Buscar scripts (Ctrl+F)</translation>
    </message>
    <message>
        <source>Primeset</source>
        <translation>Primeset</translation>
    </message>
    <message>
        <source>Maya windows</source>
        <translation>Ventanas de Maya</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voz</translation>
    </message>
    <message>
        <source>Maya</source>
        <translation>Maya</translation>
    </message>
    <message>
        <source>Top 50</source>
        <translation>Top 50</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Empleo</translation>
    </message>
    <message>
        <source>Social</source>
        <translation>Social</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Escena</translation>
    </message>
</context>
<context>
    <name>MayaStatusBar</name>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
</context>
<context>
    <name>MessagePanel</name>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>MessagesTutorialPanel</name>
    <message>
        <source>Your inbox</source>
        <translation>Tu buzón</translation>
    </message>
    <message>
        <source>News from the Quorin team and messages about tools arrive here. Unread messages show a badge on the envelope.</source>
        <translation>Aquí llegan las novedades del equipo de Quorin y los mensajes sobre herramientas. Los mensajes sin leer muestran un aviso en el sobre.</translation>
    </message>
</context>
<context>
    <name>NewScriptTemplate</name>
    <message>
        <source>Options of </source>
        <translation>Opciones de </translation>
    </message>
</context>
<context>
    <name>PlayerProfilePanel</name>
    <message>
        <source>‹  Back</source>
        <translation>‹  Atrás</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Girar a la derecha</translation>
    </message>
    <message>
        <source> Likes</source>
        <translation> me gusta</translation>
    </message>
    <message>
        <source>id</source>
        <translation>id</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Seguir</translation>
    </message>
    <message>
        <source>Unfollow</source>
        <translation>Dejar de seguir</translation>
    </message>
    <message>
        <source>Like</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Duel</source>
        <translation>Duelo</translation>
    </message>
    <message>
        <source>score</source>
        <translation>puntos</translation>
    </message>
    <message>
        <source>followers</source>
        <translation>seguidores</translation>
    </message>
    <message>
        <source>scripts</source>
        <translation>scripts</translation>
    </message>
    <message>
        <source>wins</source>
        <translation>victorias</translation>
    </message>
    <message>
        <source>losses</source>
        <translation>derrotas</translation>
    </message>
    <message>
        <source>Demo reel</source>
        <translation>Videobook</translation>
    </message>
    <message>
        <source>Public scripts</source>
        <translation>Scripts públicos</translation>
    </message>
    <message>
        <source>This player shares no public script yet.</source>
        <translation>Este jugador aún no comparte ningún script público.</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>LinkedIn</source>
        <translation>LinkedIn</translation>
    </message>
    <message>
        <source>YouTube</source>
        <translation>YouTube</translation>
    </message>
    <message>
        <source>Vimeo</source>
        <translation>Vimeo</translation>
    </message>
</context>
<context>
    <name>PopupPanel</name>
    <message>
        <source>Show log</source>
        <translation>Ver el registro</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>ProfileDeleteAccount</name>
    <message>
        <source>Delete my account</source>
        <translation>Borrar mi cuenta</translation>
    </message>
    <message>
        <source>Deleting your account removes your profile, your scripts, your avatar and your inbox for good, and takes you off the leaderboard. Type your password to confirm.</source>
        <translation>Al borrar tu cuenta se eliminan para siempre tu perfil, tus scripts, tu avatar y tu buzón, y sales de la clasificación. Escribe tu contraseña para confirmarlo.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ProfileTutorialPanel</name>
    <message>
        <source>Player profiles</source>
        <translation>Perfiles de jugadores</translation>
    </message>
    <message>
        <source>See a player&apos;s counters and public scripts; follow, like or challenge them to a duel.</source>
        <translation>Mira los contadores y los scripts públicos de un jugador; síguelo, dale me gusta o rétalo a un duelo.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>That reset link has expired. Ask for a new one.</source>
        <translation>Ese enlace de restablecimiento ha caducado. Pide uno nuevo.</translation>
    </message>
    <message>
        <source>That verification link has expired. Send a new one.</source>
        <translation>Ese enlace de verificación ha caducado. Envía uno nuevo.</translation>
    </message>
    <message>
        <source>That is not the link of a reset mail, or it was used already.</source>
        <translation>Ese no es el enlace de un correo de restablecimiento, o ya se usó.</translation>
    </message>
    <message>
        <source>That is not the link of a verification mail, or it was used already.</source>
        <translation>Ese no es el enlace de un correo de verificación, o ya se usó.</translation>
    </message>
    <message>
        <source>The new password is too short: use at least 6 characters.</source>
        <translation>La contraseña nueva es demasiado corta: usa al menos 6 caracteres.</translation>
    </message>
    <message>
        <source>The new password is too long: use at most 4,096 bytes.</source>
        <translation>La contraseña nueva es demasiado larga: usa como mucho 4096 bytes.</translation>
    </message>
    <message>
        <source>Too many attempts from this device. Wait a few minutes and try again.</source>
        <translation>Demasiados intentos desde este dispositivo. Espera unos minutos y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check your connection and try again.</source>
        <translation>No se puede contactar con el servidor. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>It did not work (%1).</source>
        <translation>No ha funcionado (%1).</translation>
    </message>
    <message>
        <source>That e-mail address already has an account. Sign in with it, or sign up with another address.</source>
        <translation>Esa dirección de correo ya tiene una cuenta. Inicia sesión con ella o regístrate con otra dirección.</translation>
    </message>
    <message>
        <source>The password is too short: use at least 6 characters.</source>
        <translation>La contraseña es demasiado corta: usa al menos 6 caracteres.</translation>
    </message>
    <message>
        <source>The password is too long: use at most 4,096 bytes.</source>
        <translation>La contraseña es demasiado larga: usa como mucho 4096 bytes.</translation>
    </message>
    <message>
        <source>That is not an e-mail address. Check it and try again.</source>
        <translation>Eso no es una dirección de correo. Compruébala y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The server is too busy to create your account right now. Try again in a moment.</source>
        <translation>El servidor está demasiado ocupado para crear tu cuenta ahora mismo. Vuelve a intentarlo en un momento.</translation>
    </message>
    <message>
        <source>The server cannot be reached, so no account was created. Check your connection and try again.</source>
        <translation>No se puede contactar con el servidor, así que no se ha creado ninguna cuenta. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Your account could not be created (%1). Please check the log for more detail.</source>
        <translation>No se ha podido crear tu cuenta (%1). Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>The change was cancelled; the password is unchanged.</source>
        <translation>El cambio se ha cancelado; la contraseña no ha cambiado.</translation>
    </message>
    <message>
        <source>The current password is not right.</source>
        <translation>La contraseña actual no es correcta.</translation>
    </message>
    <message>
        <source>Your session has ended. Sign in again, then change your password.</source>
        <translation>Tu sesión ha terminado. Vuelve a iniciar sesión y después cambia tu contraseña.</translation>
    </message>
    <message>
        <source>The server cannot be reached, so the password was not changed. Check your connection and try again.</source>
        <translation>No se puede contactar con el servidor, así que la contraseña no ha cambiado. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>The password could not be changed (%1).</source>
        <translation>No se ha podido cambiar la contraseña (%1).</translation>
    </message>
</context>
<context>
    <name>ReplacePanel</name>
    <message>
        <source>Replace the script?</source>
        <translation>¿Sustituir el script?</translation>
    </message>
    <message>
        <source>This category already has a script of this name. Its text and details are replaced; its run counts stay.</source>
        <translation>Esta categoría ya tiene un script con este nombre. Se sustituyen su texto y sus detalles; sus recuentos de ejecuciones se mantienen.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Sustituir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ResetPasswordPanel</name>
    <message>
        <source>Reset your password</source>
        <translation>Restablece tu contraseña</translation>
    </message>
    <message>
        <source>We will e-mail you a link to choose a new password.</source>
        <translation>Te enviaremos por correo un enlace para elegir una contraseña nueva.</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Send link</source>
        <translation>Enviar el enlace</translation>
    </message>
    <message>
        <source>Already have the mail? Paste its link or code here and choose a new password.</source>
        <translation>¿Ya tienes el correo? Pega aquí su enlace o su código y elige una contraseña nueva.</translation>
    </message>
    <message>
        <source>On this computer the mails are saved as files in %1</source>
        <translation>En este ordenador los correos se guardan como archivos en %1</translation>
    </message>
    <message>
        <source>Link or code from the mail</source>
        <translation>Enlace o código del correo</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Contraseña nueva</translation>
    </message>
    <message>
        <source>Set the new password</source>
        <translation>Poner la contraseña nueva</translation>
    </message>
</context>
<context>
    <name>SceneScreen</name>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>ScriptPublicDescriptionPanel</name>
    <message>
        <source>Runs:</source>
        <translation>Ejecuciones:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>ScriptPublicOptionsPanel</name>
    <message>
        <source>Documentation</source>
        <translation>Documentación</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>‹  Back</source>
        <translation>‹  Atrás</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Buzón</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Empleo</translation>
    </message>
    <message>
        <source>Social</source>
        <translation>Social</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Your profile</source>
        <translation>Tu perfil</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Your avatar, name and links appear to other players on your profile.</source>
        <translation>Tu avatar, tu nombre y tus enlaces aparecen para otros jugadores en tu perfil.</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <source>Likes</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Followers</source>
        <translation>Seguidores</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Puntos</translation>
    </message>
    <message>
        <source>User id</source>
        <translation>Id de usuario</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Copy user id</source>
        <translation>Copiar el id de usuario</translation>
    </message>
    <message>
        <source>Public profile</source>
        <translation>Perfil público</translation>
    </message>
    <message>
        <source>Title (for example Rigging TD)</source>
        <translation>Puesto (por ejemplo Rigging TD)</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>About you</source>
        <translation>Sobre ti</translation>
    </message>
    <message>
        <source>Demo reel</source>
        <translation>Videobook</translation>
    </message>
    <message>
        <source>A YouTube or Vimeo address</source>
        <translation>Una dirección de YouTube o Vimeo</translation>
    </message>
    <message>
        <source>No video site</source>
        <translation>Ningún sitio de vídeo</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>Ver</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Enlaces</translation>
    </message>
    <message>
        <source>Facebook address</source>
        <translation>Dirección de Facebook</translation>
    </message>
    <message>
        <source>LinkedIn address</source>
        <translation>Dirección de LinkedIn</translation>
    </message>
    <message>
        <source>YouTube address</source>
        <translation>Dirección de YouTube</translation>
    </message>
    <message>
        <source>Vimeo address</source>
        <translation>Dirección de Vimeo</translation>
    </message>
    <message>
        <source>Twitter address</source>
        <translation>Dirección de Twitter</translation>
    </message>
    <message>
        <source>Colour theme</source>
        <translation>Tema de color</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Cambiar la contraseña</translation>
    </message>
    <message>
        <source>Send verification e-mail</source>
        <translation>Enviar el correo de verificación</translation>
    </message>
    <message>
        <source>Link or code from the verification mail</source>
        <translation>Enlace o código del correo de verificación</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificar</translation>
    </message>
    <message>
        <source>On this computer the mails are saved as files in %1</source>
        <translation>En este ordenador los correos se guardan como archivos en %1</translation>
    </message>
    <message>
        <source>Show app log</source>
        <translation>Ver el registro de la app</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Top players</source>
        <translation>Mejores jugadores</translation>
    </message>
    <message>
        <source>Jobs board</source>
        <translation>Tablón de empleo</translation>
    </message>
    <message>
        <source>Players you follow</source>
        <translation>Jugadores que sigues</translation>
    </message>
    <message>
        <source>About Quorin</source>
        <translation>Acerca de Quorin</translation>
    </message>
    <message>
        <source>Quorin keeps your Maya scripts in one library and runs them in Maya with a tap or a spoken phrase. Share your public scripts, follow other artists and climb the leaderboard.</source>
        <translation>Quorin guarda tus scripts de Maya en una biblioteca y los ejecuta en Maya con un toque o una frase hablada. Comparte tus scripts públicos, sigue a otros artistas y sube en la clasificación.</translation>
    </message>
    <message>
        <source>Sounds</source>
        <translation>Sonidos</translation>
    </message>
    <message>
        <source>Desktop notifications of new messages</source>
        <translation>Notificaciones de escritorio de mensajes nuevos</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>As the system</source>
        <translation>Como el sistema</translation>
    </message>
    <message>
        <source>Terms and conditions</source>
        <translation>Términos y condiciones</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Versión </translation>
    </message>
    <message>
        <source>Edit avatar</source>
        <translation>Editar el avatar</translation>
    </message>
</context>
<context>
    <name>SignInPanel</name>
    <message>
        <source>Quorin</source>
        <translation>Quorin</translation>
    </message>
    <message>
        <source>Your Maya scripts, one tap away</source>
        <translation>Tus scripts de Maya, a un toque</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Remember me</source>
        <translation>Recordarme</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>¿Has olvidado la contraseña?</translation>
    </message>
    <message>
        <source>New to Quorin?</source>
        <translation>¿Nuevo en Quorin?</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Crear una cuenta</translation>
    </message>
</context>
<context>
    <name>SignUpPanel</name>
    <message>
        <source>Create your account</source>
        <translation>Crea tu cuenta</translation>
    </message>
    <message>
        <source>Keep your library in sync everywhere</source>
        <translation>Mantén tu biblioteca sincronizada en todas partes</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Password (at least 6 characters)</source>
        <translation>Contraseña (al menos 6 caracteres)</translation>
    </message>
    <message>
        <source>I accept the</source>
        <translation>Acepto los</translation>
    </message>
    <message>
        <source>terms and conditions</source>
        <translation>términos y condiciones</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Crear la cuenta</translation>
    </message>
    <message>
        <source>Already have an account?</source>
        <translation>¿Ya tienes una cuenta?</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
</context>
<context>
    <name>SocialTab</name>
    <message>
        <source>You don&apos;t follow anyone yet. Open a player from the leaderboard (the Top tab), or type a player&apos;s id below, and tap Follow on their profile.</source>
        <translation>Todavía no sigues a nadie. Abre un jugador desde la clasificación (la pestaña Top) o escribe abajo el id de un jugador, y toca Seguir en su perfil.</translation>
    </message>
    <message>
        <source>Find a player</source>
        <translation>Buscar un jugador</translation>
    </message>
    <message>
        <source>Player id, as their profile shows it</source>
        <translation>Id del jugador, tal como lo muestra su perfil</translation>
    </message>
    <message>
        <source>Open profile</source>
        <translation>Abrir el perfil</translation>
    </message>
</context>
<context>
    <name>SocialTutorialPanel</name>
    <message>
        <source>Following</source>
        <translation>Siguiendo</translation>
    </message>
    <message>
        <source>The players you follow. Tap one to open their profile and public scripts.</source>
        <translation>Los jugadores que sigues. Toca uno para abrir su perfil y sus scripts públicos.</translation>
    </message>
</context>
<context>
    <name>TrophiesTab</name>
    <message>
        <source>Nobody is on the leaderboard yet. Running scripts, saving them and sharing public scripts earn points.</source>
        <translation>Todavía no hay nadie en la clasificación. Ejecutar scripts, guardarlos y compartir scripts públicos da puntos.</translation>
    </message>
    <message>
        <source>Only one player is on the leaderboard so far. When other artists run, save and share scripts, they appear here too.</source>
        <translation>De momento solo hay un jugador en la clasificación. Cuando otros artistas ejecuten, guarden y compartan scripts, también aparecerán aquí.</translation>
    </message>
</context>
<context>
    <name>TrophiesTutorialPanel</name>
    <message>
        <source>Leaderboard</source>
        <translation>Clasificación</translation>
    </message>
    <message>
        <source>The top players by score. Running scripts, likes and duels raise your score.</source>
        <translation>Los mejores jugadores por puntos. Ejecutar scripts, los me gusta y los duelos suben tu puntuación.</translation>
    </message>
</context>
<context>
    <name>TutorialOverlay</name>
    <message>
        <source>Got it</source>
        <translation>Entendido</translation>
    </message>
</context>
<context>
    <name>TutorialPanel</name>
    <message>
        <source>&lt;b&gt;Welcome to Quorin!&lt;/b&gt;&lt;br&gt;Your library of Maya scripts lives here. Here is a short tour.</source>
        <translation>&lt;b&gt;¡Te damos la bienvenida a Quorin!&lt;/b&gt;&lt;br&gt;Aquí vive tu biblioteca de scripts de Maya. Este es un breve recorrido.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Categories&lt;/b&gt;&lt;br&gt;The column on the left holds your script categories. Tap one to list its scripts.</source>
        <translation>&lt;b&gt;Categorías&lt;/b&gt;&lt;br&gt;La columna de la izquierda contiene las categorías de tus scripts. Toca una para ver sus scripts.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Scripts&lt;/b&gt;&lt;br&gt;Tap a script&apos;s name or icon to run it in Maya. The ⋯ button opens its menu.</source>
        <translation>&lt;b&gt;Scripts&lt;/b&gt;&lt;br&gt;Toca el nombre o el icono de un script para ejecutarlo en Maya. El botón ⋯ abre su menú.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Columns&lt;/b&gt;&lt;br&gt;The slider above the scripts sets how many columns the list uses.</source>
        <translation>&lt;b&gt;Columnas&lt;/b&gt;&lt;br&gt;El control deslizante sobre los scripts fija cuántas columnas usa la lista.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Quick buttons&lt;/b&gt;&lt;br&gt;The row at the bottom opens Maya&apos;s editors, like the Outliner or the Script Editor, in one tap.</source>
        <translation>&lt;b&gt;Botones rápidos&lt;/b&gt;&lt;br&gt;La fila de abajo abre los editores de Maya, como el Outliner o el Script Editor, con un toque.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Connect to Maya&lt;/b&gt;&lt;br&gt;Use the connect button and enter the address and port of the command server running in Maya.</source>
        <translation>&lt;b&gt;Conectar con Maya&lt;/b&gt;&lt;br&gt;Usa el botón de conectar e introduce la dirección y el puerto del servidor de comandos que se ejecuta en Maya.</translation>
    </message>
    <message>
        <source>&lt;b&gt;You&apos;re all set&lt;/b&gt;&lt;br&gt;Run scripts by voice, meet other artists and pick your colour theme in the settings.</source>
        <translation>&lt;b&gt;Todo listo&lt;/b&gt;&lt;br&gt;Ejecuta scripts con la voz, conoce a otros artistas y elige tu tema de color en los ajustes.</translation>
    </message>
    <message>
        <source>Let&apos;s go</source>
        <translation>¡Vamos!</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Skip the tour</source>
        <translation>Saltar el recorrido</translation>
    </message>
</context>
<context>
    <name>TutorialSettingsPanel</name>
    <message>
        <source>Your profile</source>
        <translation>Tu perfil</translation>
    </message>
    <message>
        <source>Fill in your profile so other artists can find you, and pick a colour theme.</source>
        <translation>Completa tu perfil para que otros artistas te encuentren y elige un tema de color.</translation>
    </message>
</context>
<context>
    <name>VictoryPanel</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>VideoPlayerTemplate</name>
    <message>
        <source>Demo reel</source>
        <translation>Videobook</translation>
    </message>
    <message>
        <source>Watch in the browser</source>
        <translation>Ver en el navegador</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>VoiceScreen</name>
    <message>
        <source>Voice commands</source>
        <translation>Comandos de voz</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Or type a script name</source>
        <translation>O escribe el nombre de un script</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ejecutar</translation>
    </message>
</context>
<context>
    <name>quorin::Accounts</name>
    <message>
        <source>Paste the whole link from the reset mail, or its code.</source>
        <translation>Pega el enlace completo del correo de restablecimiento, o su código.</translation>
    </message>
    <message>
        <source>Type the new password.</source>
        <translation>Escribe la contraseña nueva.</translation>
    </message>
    <message>
        <source>Your password was changed. Sign in with the new one.</source>
        <translation>Tu contraseña ha cambiado. Inicia sesión con la nueva.</translation>
    </message>
    <message>
        <source>Paste the whole link from the verification mail, or its code.</source>
        <translation>Pega el enlace completo del correo de verificación, o su código.</translation>
    </message>
    <message>
        <source>Your e-mail address is verified.</source>
        <translation>Tu dirección de correo está verificada.</translation>
    </message>
    <message>
        <source>Error Message</source>
        <translation>Mensaje de error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Email or Password is null</source>
        <translation>Falta el correo o la contraseña</translation>
    </message>
    <message>
        <source>SigninAsync was canceled.
 Please check log for more detail.</source>
        <translation>Se canceló el inicio de sesión.
 Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>SigninAsync encountered an error.
 Please check log for more detail.</source>
        <translation>El inicio de sesión ha fallado.
 Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>Email or Pwd or Username is null</source>
        <translation>Falta el correo, la contraseña o el nombre de usuario</translation>
    </message>
    <message>
        <source>The server cannot be reached, so no account was created. Check your connection and start the app again.</source>
        <translation>No se puede contactar con el servidor, así que no se ha creado ninguna cuenta. Comprueba tu conexión y vuelve a abrir la app.</translation>
    </message>
    <message>
        <source>CreateUserAsync was canceled.
 Please check log for more detail.</source>
        <translation>Se canceló la creación de la cuenta.
 Consulta el registro para más detalles.</translation>
    </message>
    <message>
        <source>Email can&apos;t be empty</source>
        <translation>El correo no puede estar vacío</translation>
    </message>
    <message>
        <source>Password reset email sent successfully.</source>
        <translation>Correo de restablecimiento de contraseña enviado correctamente.</translation>
    </message>
    <message>
        <source>Password Error</source>
        <translation>Error de contraseña</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>Las contraseñas no coinciden</translation>
    </message>
    <message>
        <source>Type your current password.</source>
        <translation>Escribe tu contraseña actual.</translation>
    </message>
    <message>
        <source>Sign in first, then change your password.</source>
        <translation>Inicia sesión primero y luego cambia tu contraseña.</translation>
    </message>
    <message>
        <source>Password updated successfully.</source>
        <translation>Contraseña actualizada correctamente.</translation>
    </message>
</context>
<context>
    <name>quorin::Client</name>
    <message>
        <source>Not connected to Maya: connect first to see its scene.</source>
        <translation>No hay conexión con Maya: conéctate primero para ver su escena.</translation>
    </message>
    <message>
        <source>This Maya side cannot send its scene; install the newer quorin_maya in Maya (docs/maya-plugin.md) and connect again.</source>
        <translation>Este lado de Maya no puede enviar su escena; instala el quorin_maya más reciente en Maya (docs/maya-plugin.md) y vuelve a conectar.</translation>
    </message>
</context>
<context>
    <name>quorin::DesktopNotifier</name>
    <message>
        <source>New message</source>
        <translation>Mensaje nuevo</translation>
    </message>
    <message>
        <source>A new message is in your Quorin inbox.</source>
        <translation>Tienes un mensaje nuevo en tu buzón de Quorin.</translation>
    </message>
</context>
<context>
    <name>quorin::DuelArena</name>
    <message>
        <source>Sign in to duel.</source>
        <translation>Inicia sesión para batirte en duelo.</translation>
    </message>
    <message>
        <source>You two have had all the duels that count today. Try again tomorrow.</source>
        <translation>Ya habéis tenido hoy todos los duelos que cuentan. Vuelve a intentarlo mañana.</translation>
    </message>
    <message>
        <source>This player is no longer here.</source>
        <translation>Este jugador ya no está.</translation>
    </message>
    <message>
        <source>A counter of one of you is not a whole number, so no duel can start.</source>
        <translation>Un contador de uno de los dos no es un número entero, así que no puede empezar ningún duelo.</translation>
    </message>
    <message>
        <source>The duel could not start: %1</source>
        <translation>El duelo no ha podido empezar: %1</translation>
    </message>
    <message>
        <source>This duel was not counted: %1</source>
        <translation>Este duelo no se ha contado: %1</translation>
    </message>
</context>
<context>
    <name>quorin::JobsBoard</name>
    <message>
        <source>The job could not be deleted: %1</source>
        <translation>No se ha podido borrar el empleo: %1</translation>
    </message>
</context>
<context>
    <name>quorin::MayaLink</name>
    <message>
        <source>The run was not counted: %1</source>
        <translation>Esta ejecución no se ha contado: %1</translation>
    </message>
</context>
<context>
    <name>quorin::ProfileEditor</name>
    <message>
        <source>The demo reel</source>
        <translation>El videobook</translation>
    </message>
    <message>
        <source>The Facebook link</source>
        <translation>El enlace de Facebook</translation>
    </message>
    <message>
        <source>The LinkedIn link</source>
        <translation>El enlace de LinkedIn</translation>
    </message>
    <message>
        <source>The YouTube link</source>
        <translation>El enlace de YouTube</translation>
    </message>
    <message>
        <source>The Vimeo link</source>
        <translation>El enlace de Vimeo</translation>
    </message>
    <message>
        <source>The Twitter link</source>
        <translation>El enlace de Twitter</translation>
    </message>
    <message>
        <source>&quot;youtube&quot; or &quot;vimeo&quot;</source>
        <translation>&quot;youtube&quot; o &quot;vimeo&quot;</translation>
    </message>
    <message>
        <source>%1 is not saved: it must contain %2.</source>
        <translation>%1 no se guarda: debe contener %2.</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Your profile could not be saved: %1</source>
        <translation>No se ha podido guardar tu perfil: %1</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copiado</translation>
    </message>
</context>
<context>
    <name>quorin::SceneView</name>
    <message>
        <source>The connection to Maya ended before it sent its scene.</source>
        <translation>La conexión con Maya terminó antes de que enviara su escena.</translation>
    </message>
    <message>
        <source>Open the scene view to see Maya&apos;s objects.</source>
        <translation>Abre la vista de escena para ver los objetos de Maya.</translation>
    </message>
    <message>
        <source>Asking Maya for its scene…</source>
        <translation>Pidiendo a Maya su escena…</translation>
    </message>
    <message>
        <source>Maya did not send its scene.</source>
        <translation>Maya no ha enviado su escena.</translation>
    </message>
    <message>
        <source>1 object</source>
        <translation>1 objeto</translation>
    </message>
    <message>
        <source>%1 objects</source>
        <translation>%1 objetos</translation>
    </message>
    <message>
        <source>, %1 selected</source>
        <translation>, %1 seleccionados</translation>
    </message>
    <message>
        <source> (%1 more not shown)</source>
        <translation> (%1 más sin mostrar)</translation>
    </message>
    <message>
        <source>Select 1 object</source>
        <translation>Seleccionar 1 objeto</translation>
    </message>
    <message>
        <source>Select %1 objects</source>
        <translation>Seleccionar %1 objetos</translation>
    </message>
</context>
</TS>
