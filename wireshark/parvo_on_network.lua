-- Parvolin's on-network test frames, named in Wireshark and tshark.
--
-- Two stations running Parvolin's on-network diagnostics exchange 1040-byte
-- frames: destination, source, a length field of bytes 00h 04h (1024 stored
-- low byte first, so an analyser reads an 802.3 length of 4), the frame's
-- kind, a 00h byte and 1024 bytes of test data, A5h in every byte. This
-- dissector takes such frames off Ethernet by a heuristic and shows their
-- kind, who sent them in which role, the test data checked, and the frame's
-- place in its exchange. It claims nothing else: a frame must carry the
-- length bytes, a known kind, the 00h byte, and test data that is mostly A5h.
--
-- Installed where Wireshark reads Lua plugins (the package and
-- `cmake --install` put it there), or given for one run:
--   tshark -X lua_script:parvo_on_network.lua -r initiator.pcap
-- Display filter: `parvo`, fields `parvo.kind`, `parvo.exchange`, ...

local parvo = Proto("parvo", "Parvolin on-network test")

local HEADER = 16          -- addresses, length field, kind, 00h
local DATA_BYTES = 1024
local FRAME_BYTES = HEADER + DATA_BYTES
local TEST_BYTE = 0xA5

local KINDS = { [0] = "Search", [1] = "Reply", [2] = "Data", [3] = "Echo", [4] = "End" }
local SEARCH, REPLY, DATA, ECHO, END_ = 0, 1, 2, 3, 4
-- Who sends each kind: Searches, Data and End frames come from the
-- Initiator, Replies and Echoes from the Responder.
local FROM_INITIATOR = { [SEARCH] = true, [DATA] = true, [END_] = true }

local f = {
    dst = ProtoField.ether("parvo.dst", "Destination"),
    src = ProtoField.ether("parvo.src", "Source"),
    length = ProtoField.bytes("parvo.length", "Length field",
        base.SPACE, "00h 04h: 1024 stored low byte first; never examined by the receiver"),
    kind = ProtoField.uint8("parvo.kind", "Kind", base.DEC, KINDS),
    zero = ProtoField.uint8("parvo.zero", "Byte after the kind", base.HEX),
    initiator = ProtoField.ether("parvo.initiator", "Initiator"),
    responder = ProtoField.ether("parvo.responder", "Responder"),
    sender_role = ProtoField.string("parvo.role", "Sent by"),
    exchange = ProtoField.uint32("parvo.exchange", "Number in its exchange", base.DEC),
    answers = ProtoField.framenum("parvo.answers", "Answers frame", base.NONE, frametype.REQUEST),
    answered_in = ProtoField.framenum("parvo.answered_in", "Answered in frame", base.NONE,
        frametype.RESPONSE),
    data = ProtoField.bytes("parvo.data", "Test data"),
    data_present = ProtoField.uint16("parvo.data.present", "Test data bytes present", base.DEC),
    differ = ProtoField.uint16("parvo.data.differ", "Bytes that differ from A5h", base.DEC),
    differ_checked = ProtoField.uint16("parvo.data.differ_checked",
        "Of them at the offsets the stations check (even)", base.DEC),
    first_differ = ProtoField.uint16("parvo.data.first_differ",
        "First that differs, at frame offset", base.DEC),
    good = ProtoField.bool("parvo.data.good", "The stations count it good"),
}
parvo.fields = f

local ef = {
    short = ProtoExpert.new("parvo.short", "Short frame: fewer than 1040 bytes",
        expert.group.MALFORMED, expert.severity.ERROR),
    damaged = ProtoExpert.new("parvo.damaged",
        "Damaged test data: the receiving station counts it in Packets Received Error",
        expert.group.PROTOCOL, expert.severity.ERROR),
    unchecked = ProtoExpert.new("parvo.unchecked",
        "Test data damaged only at odd offsets, which the stations do not check",
        expert.group.PROTOCOL, expert.severity.NOTE),
    orphan_echo = ProtoExpert.new("parvo.orphan_echo",
        "Echo without its Data frame: more Echoes than Data frames in this exchange",
        expert.group.SEQUENCE, expert.severity.ERROR),
    zero = ProtoExpert.new("parvo.zero.wrong", "The byte after the kind is not 00h",
        expert.group.PROTOCOL, expert.severity.WARN),
}
parvo.experts = { ef.short, ef.damaged, ef.unchecked, ef.orphan_echo, ef.zero }

-- Per exchange (an Initiator and its Responder): the frames seen so far.
-- A frame's place is worked out on the first, in-order pass over the
-- capture and kept by frame number, so a second look (Wireshark's GUI
-- revisits frames in any order) shows the same.
local exchanges, searches, places

local function forget()
    exchanges, searches, places = {}, {}, {}
end
parvo.init = forget
forget()

-- An address as twelve hexadecimal digits: the key of its exchanges,
-- whatever names Wireshark resolves addresses to.
local function address_key(tvb, offset)
    return tvb(offset, 6):bytes():tohex()
end
local BROADCAST = "FFFFFFFFFFFF"

-- The test data present in the frame: how many bytes differ from A5h, how
-- many of those lie at the even offsets the stations compare, the first.
local function check_data(tvb)
    local present = math.max(0, math.min(tvb:len(), FRAME_BYTES) - HEADER)
    local differ, checked, first = 0, 0, nil
    if present > 0 then
        local bytes = tvb:raw(HEADER, present)
        for k = 1, present do
            if bytes:byte(k) ~= TEST_BYTE then
                differ = differ + 1
                local offset = HEADER + k - 1
                if offset % 2 == 0 then checked = checked + 1 end
                first = first or offset
            end
        end
    end
    return present, differ, checked, first
end

-- The heuristic: the length bytes, a known kind, the 00h byte after it
-- (tolerated wrong, but then the data must be test data), and at least one
-- data byte with most of them A5h. A damaged frame has a few bytes wrong;
-- an LLC frame of length 4 is padded with zeros. The data checked, for a
-- test frame; nil for any other.
local function test_frame_data(tvb)
    if tvb:len() < HEADER + 1 then return nil end
    if tvb(12, 1):uint() ~= 0x00 or tvb(13, 1):uint() ~= 0x04 then return nil end
    if KINDS[tvb(14, 1):uint()] == nil then return nil end
    local present, differ, checked, first = check_data(tvb)
    if differ * 2 >= present then return nil end
    return { present = present, differ = differ, checked = checked, first = first }
end

local function place_of(pinfo, kind, initiator, responder)
    local key = initiator .. ">" .. responder
    if kind == SEARCH then
        searches[initiator] = (searches[initiator] or 0) + 1
        return { n = searches[initiator], label = "Search " .. searches[initiator] }
    end
    local x = exchanges[key]
    if kind == REPLY or x == nil then
        -- A Reply starts the exchange; one seen without it (a capture that
        -- began mid-test) starts it too.
        x = { data = {}, echoes = 0, ends = 0, reply = nil }
        exchanges[key] = x
    end
    if kind == REPLY then
        local n = searches[initiator]
        x.reply = pinfo.number
        return { n = n, label = n and ("Reply to Search " .. n) or "Reply" }
    elseif kind == DATA then
        x.data[#x.data + 1] = pinfo.number
        return { n = #x.data, label = "Data " .. #x.data }
    elseif kind == ECHO then
        x.echoes = x.echoes + 1
        local answers = x.data[x.echoes]
        if answers then
            local p = places[answers]
            if p then p.answered_in = pinfo.number end
            return { n = x.echoes, label = "Echo of Data " .. x.echoes, answers = answers }
        end
        return { n = x.echoes, label = "Echo " .. x.echoes .. " without its Data", orphan = true }
    else
        x.ends = x.ends + 1
        return { n = x.ends, label = "End " .. x.ends }
    end
end

local function dissect(tvb, pinfo, tree, checked_data)
    local kind = tvb(14, 1):uint()
    local src, dst = address_key(tvb, 6), address_key(tvb, 0)
    local from_initiator = FROM_INITIATOR[kind] == true
    local initiator = from_initiator and src or dst
    local responder = from_initiator and dst or src
    -- Searches go to every station, and so do the End frames of an
    -- Initiator that found no Responder.
    if kind == SEARCH or (from_initiator and dst == BROADCAST) then responder = nil end

    if not pinfo.visited then
        places[pinfo.number] = place_of(pinfo, kind, initiator, responder or "broadcast")
    end
    local place = places[pinfo.number] or { label = KINDS[kind] }

    pinfo.cols.protocol = "Parvolin"
    pinfo.cols.src = tostring(tvb(6, 6):ether())
    pinfo.cols.dst = tostring(tvb(0, 6):ether())
    local length = math.min(tvb:len(), FRAME_BYTES)
    local t = tree:add(parvo, tvb(0, length), "Parvolin on-network test, " .. place.label)
    t:add(f.dst, tvb(0, 6))
    t:add(f.src, tvb(6, 6))
    t:add(f.length, tvb(12, 2))
    t:add(f.kind, tvb(14, 1))
    local zero = t:add(f.zero, tvb(15, 1))
    if tvb(15, 1):uint() ~= 0 then zero:add_proto_expert_info(ef.zero) end
    t:add(f.sender_role, from_initiator and "Initiator" or "Responder"):set_generated()
    t:add(f.initiator, tvb(from_initiator and 6 or 0, 6)):set_generated()
    if responder then t:add(f.responder, tvb(from_initiator and 0 or 6, 6)):set_generated() end
    if place.n then t:add(f.exchange, place.n):set_generated() end
    if place.answers then t:add(f.answers, place.answers):set_generated() end
    if place.answered_in then t:add(f.answered_in, place.answered_in):set_generated() end

    local present, differ = checked_data.present, checked_data.differ
    local checked, first = checked_data.checked, checked_data.first
    local data = t:add(f.data, tvb(HEADER, present))
    data:add(f.data_present, present):set_generated()
    data:add(f.differ, differ):set_generated()
    data:add(f.differ_checked, checked):set_generated()
    if first then data:add(f.first_differ, first):set_generated() end
    -- A short frame leaves the station comparing whatever its ring held
    -- past the frame: no verdict on its data is given.
    local short = tvb:reported_len() < FRAME_BYTES
    if not short then data:add(f.good, checked == 0):set_generated() end

    local info = place.label
    if short then
        t:add_proto_expert_info(ef.short,
            string.format("Short frame: %d bytes of 1040", tvb:reported_len()))
        info = info .. string.format(" [short: %d bytes]", tvb:reported_len())
    end
    if checked > 0 then
        data:add_proto_expert_info(ef.damaged, string.format(
            "Damaged test data: %d byte%s differ%s from A5h, the first at offset %d",
            differ, differ == 1 and "" or "s", differ == 1 and "s" or "", first))
        info = info .. string.format(" [damaged: %d byte%s, first at %d]",
            differ, differ == 1 and "" or "s", first)
    elseif differ > 0 then
        data:add_proto_expert_info(ef.unchecked)
        info = info .. string.format(" [%d unchecked byte%s differ%s]",
            differ, differ == 1 and "" or "s", differ == 1 and "s" or "")
    end
    if place.orphan then t:add_proto_expert_info(ef.orphan_echo) end
    local roles = from_initiator and "Initiator > " .. (responder and "Responder" or "broadcast")
        or "Responder > Initiator"
    pinfo.cols.info = info .. ", " .. roles
    return length
end

local function heuristic(tvb, pinfo, tree)
    local checked_data = test_frame_data(tvb)
    if checked_data == nil then return false end
    dissect(tvb, pinfo, tree, checked_data)
    return true
end

parvo:register_heuristic("eth", heuristic)
