-- Ardour (headless, ardour7-lua) driving the plug-in as a user would. Environment:
--   VELTRANE_PHASE        "make": record a take, add the plug-in, load a factory preset, set two
--                         parameters, save; "reopen": open the saved session, save it again;
--                         "export": open it and export the session range
--   VELTRANE_FORMAT       LV2 or VST3
--   VELTRANE_SESSION_DIR  the session folder (its session is called "veltrane")
--   VELTRANE_EXPORT_DIR   where "reopen" writes its export (VELTRANE_FORMAT.wav)
--   VELTRANE_EXPORT_PRESET the UUID of a 32-bit float WAV export preset
local phase = os.getenv ("VELTRANE_PHASE")
local format = os.getenv ("VELTRANE_FORMAT")
local dir = os.getenv ("VELTRANE_SESSION_DIR")
local name = "veltrane"

local function fail (message)
	print ("FAIL: " .. message)
	os.exit (1)
end

-- The plug-in's two settings, as plain values and as the normalised values a VST3 host sends
-- (the cutoff's range 20..20000 Hz with skew 0.4).
local settings = {
	{ label = "Cutoff", plain = 1500, normalised = ((1500 - 20) / 19980) ^ 0.4 },
	{ label = "Wet", plain = 0, normalised = 0 },
}

-- The controls Ardour made for the plug-in, by label, with the port or parameter index of
-- those that are no LV2 properties.
local function controls (processor)
	local found, indices = {}, {}
	local automatable = processor:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then
			found[control:desc ().label] = control
			if parameter:type () == ARDOUR.AutomationType.PluginAutomation then
				indices[control:desc ().label] = parameter:id ()
			end
		end
	end
	return found, indices
end

-- What Ardour's own controls show (its generic editor and automation lanes).
local function report (processor, when)
	local shown, indices = controls (processor)
	local bypasses = 0
	for label in pairs (shown) do
		if label == "Bypass" or label == "Enabled" then bypasses = bypasses + 1 end
	end
	print (string.format ("ardour %s %s: bypass controls %d", format, when, bypasses))
	local plugin = processor:to_insert ():plugin (0)
	for _, label in ipairs ({ "Key", "Scale", "Delay Sync", "Cutoff", "Wet", "Bypass", "Enabled" }) do
		local control = shown[label]
		if control then
			local desc = control:desc ()
			local points = 0
			if indices[label] then -- LV2 properties have no list in Ardour
				local _, descriptor = plugin:get_parameter_descriptor (indices[label], ARDOUR.ParameterDescriptor ())
				for _ in pairs (ARDOUR.LuaAPI.desc_scale_points (descriptor[2])) do points = points + 1 end
			end
			print (string.format ("ardour %s %s: %-10s value %.4f range %g..%g toggled %s integer %s list of %d",
			                      format, when, label, control:get_value (), desc.lower, desc.upper,
			                      tostring (desc.toggled), tostring (desc.integer_step), points))
		end
	end
end

local function the_plugin ()
	local track = Session:route_by_name ("Veltrane")
	if track:isnil () then fail ("no track") end
	local processor = track:nth_plugin (0)
	if processor:isnil () then fail ("no plug-in on the track") end
	return processor
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then fail ("no dummy backend (hide-dummy-backend must be off)") end

if phase == "make" then
	-- The dummy backend's capture ports play a sine sweep; four seconds of it become the take.
	backend:set_device_name ("Sine Sweep")
	if not create_session (dir, name, 48000) then fail ("cannot create " .. dir) end
	local track = Session:new_audio_track (2, 2, nil, 1, "Veltrane", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	track:input ():audio (0):connect ("system:capture_1")
	track:input ():audio (1):connect ("system:capture_2")
	track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record (false)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (4000000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	Session:disable_record (false, false)
	track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	if track:playlist ():region_list ():size () ~= 1 then fail ("no take was recorded") end
	-- The take plays as recorded (no fades), so that it is also the renderer's input.
	for region in track:playlist ():region_list ():iter () do
		region:to_audioregion ():set_fade_in_active (false)
		region:to_audioregion ():set_fade_out_active (false)
	end

	local uri = format == "LV2" and "https://veltrane.audio/plugins/veltrane" or "Veltrane!"
	local kind = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local processor = ARDOUR.LuaAPI.new_plugin (Session, uri, kind, "")
	if processor:isnil () then fail ("Ardour does not find the " .. format .. " plug-in") end
	track:add_processor_by_index (processor, 0, nil, true)
	local plugin = processor:to_insert ():plugin (0)
	print (string.format ("ardour %s plug-in: %s by %s, category %s", format, plugin:name (), plugin:get_info ().creator, plugin:get_info ().category))

	local preset = plugin:preset_by_label ("009 Lunar Blues")
	if not preset or not plugin:load_preset (preset) then fail ("cannot load the factory preset") end
	ARDOUR.LuaAPI.usleep (300000) -- the audio thread applies it

	local shown = controls (processor)
	for _, setting in ipairs (settings) do
		local control = shown[setting.label]
		if not control then fail ("no control " .. setting.label) end
		control:set_value (format == "LV2" and setting.plain or setting.normalised, PBD.GroupControlDisposition.NoGroup)
	end
	ARDOUR.LuaAPI.usleep (300000)
	report (processor, "set")
	Session:save_state ("", false, false, false, false, false)
	close_session ()
elseif phase == "reopen" then
	-- Silence at the inputs from now on, so the plug-in waits for the export in silence.
	backend:set_device_name ("Silence")
	if not load_session (dir, name) then fail ("cannot open " .. dir) end
	ARDOUR.LuaAPI.usleep (500000)
	local processor = the_plugin ()
	report (processor, "reopened")
	Session:save_state ("", false, false, false, false, false)
	close_session ()
elseif phase == "export" then
	backend:set_device_name ("Silence")
	if not load_session (dir, name) then fail ("cannot open " .. dir) end
	ARDOUR.LuaAPI.usleep (500000)
	local export = Session:simple_export ()
	if not export:set_preset (os.getenv ("VELTRANE_EXPORT_PRESET")) then fail ("no export preset") end
	export:set_folder (os.getenv ("VELTRANE_EXPORT_DIR"))
	export:set_name (format)
	local range = Session:locations ():session_range_location ()
	export:set_range (range:start ():samples (), range:_end ():samples ())
	if not export:check_outputs () or not export:run_export () then fail ("the export failed") end
	close_session ()
else
	fail ("VELTRANE_PHASE is none of make, reopen, export")
end
